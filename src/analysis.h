// What an evaluated tree says beyond its value: its size, the line of play,
// and what an alpha-beta search over it visits and prunes.
//
// Every function here takes a tree that minmax has evaluated, walks it
// without recursion (so a tree nested maxDepth deep is fine on any stack),
// and changes nothing in it. Moves are numbered from 1 in list order; a
// path is the list of move numbers from the root.
#ifndef TARVOK_ANALYSIS_H_
#define TARVOK_ANALYSIS_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "levels.h"
#include "node.h"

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

// One position as the search meets it.
struct searchStep {
  node* position = nullptr;
  std::size_t children = 0;  // position->getChildCount()
  int depth = 0;             // levels below the root
  // Its number among its parent's children; 0 for the root.
  std::size_t move = 0;
  bool last = true;     // the last of its parent's children (the root is)
  bool onLine = false;  // on the line of play (the root is)
};

// searchTree()
//
// Runs alpha-beta over the tree at `root`, children in list order, with
// the window [-2147483648, 2147483647], `rootPlayer` moving at the root. A
// position with children starts from its level's start value (levels.h:
// the smallest 32-bit integer on a level that maximizes, the largest on one
// that minimizes), whatever value it holds; a position without children is worth the value it holds. A
// maximizing position stops after the first child that brings its value
// to beta or above, else raises alpha to its value; a minimizing one stops
// at alpha or below, else lowers beta.
//
// Tells `visitor`, in text order:
//   visitor.enter(step)         a position the search visits, before its
//                               children;
//   visitor.skip(step)          a child that the search never visits, once
//                               for each, after the cut (its subtree is not
//                               walked);
//   visitor.leave(step, value)  after a visited position's children, with
//                               the value the search found for it.
// Returns the root's search value, which is its minimax value. Linear in
// the positions visited; uses a stack of one frame per open level.
template <class Visitor>
int searchTree(node& root, Visitor& visitor,
               player rootPlayer = player::max);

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
searchFigures searchFiguresOf(node& root, player rootPlayer = player::max);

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
                         player rootPlayer = player::max);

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

// ---------------------------------------------------------------------------
// Implementation details.

namespace searchDetail {

constexpr int maximizingStart = std::numeric_limits<int>::min();
constexpr int minimizingStart = std::numeric_limits<int>::max();

// An open position: one with children, some of them still to search.
struct frame {
  searchStep step;
  node* first;       // its first child; the others follow it in memory
  std::size_t next;  // the index of the child to visit next
  int alpha;
  int beta;
  int value;   // the search's value so far
  int value0;  // the value minmax gave it, which the line of play follows
  bool maximizing;
  bool lineTaken;  // a child on the line of play has been met
};

// The step for child `index` of the position in `parent`, line of play
// included.
inline searchStep childStep(frame& parent, std::size_t index) {
  searchStep step;
  step.position = parent.first + index;
  step.children = step.position->getChildCount();
  step.depth = parent.step.depth + 1;
  step.move = index + 1;
  step.last = index + 1 == parent.step.children;
  step.onLine = parent.step.onLine && !parent.lineTaken &&
                step.position->getValue() == parent.value0;
  if (step.onLine) parent.lineTaken = true;
  return step;
}

}  // namespace searchDetail

template <class Visitor>
int searchTree(node& root, Visitor& visitor, player rootPlayer) {
  using searchDetail::frame;
  searchStep rootStep;
  rootStep.position = &root;
  rootStep.children = root.getChildCount();
  rootStep.onLine = true;
  visitor.enter(rootStep);
  if (rootStep.children == 0) {
    visitor.leave(rootStep, root.getValue());
    return root.getValue();
  }
  // One frame a level, grown as the search goes deeper; `f` is the open
  // position deepest down.
  std::vector<frame> stack(64);
  frame* f = stack.data();
  auto open = [rootPlayer](frame* at, const searchStep& step, int alpha,
                           int beta) {
    at->step = step;
    at->first = step.position->getChildAt(0);
    at->value0 = step.position->getValue();
    at->next = 0;
    at->alpha = alpha;
    at->beta = beta;
    at->maximizing = maximizes(step.position->getLevel(), rootPlayer);
    at->value = at->maximizing ? searchDetail::maximizingStart
                               : searchDetail::minimizingStart;
    at->lineTaken = false;
  };
  open(f, rootStep, searchDetail::maximizingStart,
       searchDetail::minimizingStart);
  // Folds a child's search value into the open position `at`, and tells the
  // visitor of the children it then skips.
  auto fold = [&visitor](frame* at, int childValue) {
    if (at->maximizing) {
      if (childValue > at->value) at->value = childValue;
      if (at->value < at->beta) {
        if (at->value > at->alpha) at->alpha = at->value;
        return;
      }
    } else {
      if (childValue < at->value) at->value = childValue;
      if (at->value > at->alpha) {
        if (at->value < at->beta) at->beta = at->value;
        return;
      }
    }
    // A cut at the last child, the most common, skips nothing.
    if (at->next == at->step.children) return;
    for (; at->next < at->step.children; ++at->next) {
      visitor.skip(searchDetail::childStep(*at, at->next));
    }
  };
  for (;;) {
    if (f->next < f->step.children) {
      const searchStep step = searchDetail::childStep(*f, f->next++);
      visitor.enter(step);
      if (step.children == 0) {
        const int value = step.position->getValue();
        visitor.leave(step, value);
        fold(f, value);
        continue;
      }
      if (f + 1 == stack.data() + stack.size()) {
        const std::size_t at = stack.size() - 1;
        stack.resize(2 * stack.size());
        f = stack.data() + at;
      }
      open(f + 1, step, f->alpha, f->beta);
      ++f;
      continue;
    }
    visitor.leave(f->step, f->value);
    if (f == stack.data()) return f->value;
    --f;
    fold(f, f[1].value);
  }
}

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
treeAnalysis analyzeTree(node& root, Visitor& visitor, player rootPlayer) {
  searchDetail::counting<Visitor> counter{visitor, {}};
  counter.figures.search.value = searchTree(root, counter, rootPlayer);
  counter.figures.size.positions += counter.figures.search.visited;
  counter.figures.size.leaves += counter.figures.search.leavesVisited;
  return counter.figures;
}

#endif  // TARVOK_ANALYSIS_H_
