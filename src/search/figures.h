// What an evaluated tree says beyond its value: its size, the line of play,
// and the counts of what an alpha-beta search over it visits and prunes.
// Every function here takes a tree that minmax has evaluated, walks it
// without recursion, and changes nothing in it.
#ifndef TARVOK_SEARCH_FIGURES_H_
#define TARVOK_SEARCH_FIGURES_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "search/alpha_beta.h"
#include "tree/tree.h"

// The positions of a tree, the root included; those without children
// (leaves and empty groups alike); and the largest level below the root.
struct treeSize {
  std::uint64_t positions = 0;
  std::uint64_t leaves = 0;
  int height = 0;
};

// measureTree()
//
// Counts the positions of the subtree at `root`; `height` counts levels
// below `root`. Linear in the subtree.
treeSize measureTree(node& root);

// One step of the line of play: the move taken and the value of the
// position it leads to.
struct lineStep {
  std::size_t move = 0;
  int value = 0;
};

// lineOfPlay()
//
// From `root`, repeatedly takes the first child whose value equals the
// position's own, until a position without children. Empty for a root
// without children. At most height steps.
std::vector<lineStep> lineOfPlay(node& root);
// The figures of one search.
struct searchFigures {
  int value = 0;
  std::uint64_t visited = 0;        // positions visited, the root included
  std::uint64_t leavesVisited = 0;  // visited positions without children
  std::uint64_t pruned = 0;  // skipped positions whose parent was visited
};

// searchFiguresOf()
//
// searchTree's figures for the tree at `root`, without the paths.
searchFigures searchFiguresOf(node& root, searchRules rules = {});

// The size and the search figures together.
struct treeAnalysis {
  treeSize size;
  searchFigures search;
};

// analyzeTree()
//
// measureTree's and searchFiguresOf's figures for the tree at `root`, from
// one search: the positions it visits are counted as it meets them, and
// each subtree it skips by measureTree. Tells `visitor` every step, as
// searchTree does. Touches each position once.
template <class Visitor>
treeAnalysis analyzeTree(node& root, Visitor& visitor,
                         searchRules rules = {});

// Tracks the path of the position a searchTree visitor is told about:
// call enter() and skip() with each step; path() is then that step's path.
class pathTracker {
 public:
  // A path: the moves from the root, as begin() to end().
  struct view {
    const std::size_t* from;
    const std::size_t* to;
    const std::size_t* begin() const { return from; }
    const std::size_t* end() const { return to; }
    std::size_t size() const { return static_cast<std::size_t>(to - from); }
  };
  void at(const searchStep& step) {
    const auto depth = static_cast<std::size_t>(step.depth);
    if (depth == 0) return;
    if (depth > moves_.size()) moves_.resize(2 * depth);
    moves_[depth - 1] = step.move;
    depth_ = depth;
  }
  view path() const { return {moves_.data(), moves_.data() + depth_}; }

 private:
  std::vector<std::size_t> moves_;  // room for the deepest path yet
  std::size_t depth_ = 0;
};

namespace searchDetail {

// Counts what the search meets on the way to `inner`.
template <class Visitor>
struct counting {
  Visitor& inner;
  treeAnalysis figures;
  void enter(const searchStep& step) {
    ++figures.search.visited;
    if (step.children == 0) {
      ++figures.search.leavesVisited;
      if (step.depth > figures.size.height) figures.size.height = step.depth;
    }
    inner.enter(step);
  }
  void skip(const searchStep& step) {
    ++figures.search.pruned;
    const treeSize below = measureTree(*step.position);
    figures.size.positions += below.positions;
    figures.size.leaves += below.leaves;
    if (step.depth + below.height > figures.size.height) {
      figures.size.height = step.depth + below.height;
    }
    inner.skip(step);
  }
  void leave(const searchStep& step, int value) { inner.leave(step, value); }
};

}  // namespace searchDetail

template <class Visitor>
treeAnalysis analyzeTree(node& root, Visitor& visitor, searchRules rules) {
  searchDetail::counting<Visitor> counter{visitor, {}};
  counter.figures.search.value = searchTree(root, counter, rules);
  counter.figures.size.positions += counter.figures.search.visited;
  counter.figures.size.leaves += counter.figures.search.leavesVisited;
  return counter.figures;
}

#endif  // TARVOK_SEARCH_FIGURES_H_
