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
  int depth = 0;  // levels below the root
  std::size_t move =
      0;             // its number among its parent's children; 0 for the root
  bool last = true;  // the last of its parent's children (the root is)
  bool onLine = false;  // on the line of play (the root is)
};

// searchTree()
//
// Runs alpha-beta over the tree at `root`, children in list order, with
// the window [-2147483648, 2147483647]. A position with children starts
// from its level's start value (the smallest 32-bit integer on an even
// level, which maximizes, the largest on an odd one), whatever value it
// holds; a position without children is worth the value it holds. A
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
int searchTree(node& root, Visitor& visitor);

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
searchFigures searchFiguresOf(node& root);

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
treeAnalysis analyzeTree(node& root, Visitor& visitor);

// Tracks the path of the position a searchTree visitor is told about:
// call enter() and skip() with each step; path() is then that step's path.
class pathTracker {
 public:
  void at(const searchStep& step) {
    const auto depth = static_cast<std::size_t>(step.depth);
    if (depth == 0) return;
    // The search goes down one level at a time, and up any number.
    if (depth > path_.size()) {
      path_.push_back(step.move);
    } else {
      path_.resize(depth);
      path_.back() = step.move;
    }
  }
  const std::vector<std::size_t>& path() const { return path_; }

 private:
  std::vector<std::size_t> path_;
};

// ---------------------------------------------------------------------------
// Implementation details.

namespace searchDetail {

constexpr int maximizingStart = std::numeric_limits<int>::min();
constexpr int minimizingStart = std::numeric_limits<int>::max();

struct frame {
  searchStep step;
  std::size_t next;   // the child to visit next
  std::size_t count;  // the number of children
  int alpha;
  int beta;
  int value;
  bool maximizing;
  bool lineTaken;  // a child on the line of play has been met
};

// The step for child `index` of the position in `parent`, line of play
// included.
inline searchStep childStep(frame& parent, std::size_t index) {
  searchStep step;
  step.position = parent.step.position->getChildAt(static_cast<int>(index));
  step.depth = parent.step.depth + 1;
  step.move = index + 1;
  step.last = index + 1 == parent.count;
  step.onLine = parent.step.onLine && !parent.lineTaken &&
                step.position->getValue() == parent.step.position->getValue();
  if (step.onLine) parent.lineTaken = true;
  return step;
}

}  // namespace searchDetail

template <class Visitor>
int searchTree(node& root, Visitor& visitor) {
  using searchDetail::frame;
  searchStep rootStep;
  rootStep.position = &root;
  rootStep.onLine = true;
  visitor.enter(rootStep);
  if (root.getChildCount() == 0) {
    visitor.leave(rootStep, root.getValue());
    return root.getValue();
  }
  auto open = [](const searchStep& step, int alpha, int beta) {
    const bool maximizing = step.position->getLevel() % 2 == 0;
    return frame{step,
                 0,
                 step.position->getChildCount(),
                 alpha,
                 beta,
                 maximizing ? searchDetail::maximizingStart
                            : searchDetail::minimizingStart,
                 maximizing,
                 false};
  };
  std::vector<frame> stack;
  stack.push_back(open(rootStep, searchDetail::maximizingStart,
                       searchDetail::minimizingStart));
  // Folds a child's search value into the open position `f`; true when
  // the position stops there.
  auto fold = [](frame& f, int childValue) {
    if (f.maximizing) {
      if (childValue > f.value) f.value = childValue;
      if (f.value >= f.beta) return true;
      if (f.value > f.alpha) f.alpha = f.value;
    } else {
      if (childValue < f.value) f.value = childValue;
      if (f.value <= f.alpha) return true;
      if (f.value < f.beta) f.beta = f.value;
    }
    return false;
  };
  auto cut = [&visitor](frame& f) {
    while (f.next < f.count) visitor.skip(searchDetail::childStep(f, f.next++));
  };
  for (;;) {
    frame& top = stack.back();
    if (top.next < top.count) {
      const searchStep step = searchDetail::childStep(top, top.next++);
      visitor.enter(step);
      if (step.position->getChildCount() == 0) {
        const int value = step.position->getValue();
        visitor.leave(step, value);
        if (fold(top, value)) cut(top);
      } else {
        const int alpha = top.alpha, beta = top.beta;
        stack.push_back(open(step, alpha, beta));
      }
      continue;
    }
    const searchStep step = top.step;
    const int value = top.value;
    stack.pop_back();
    visitor.leave(step, value);
    if (stack.empty()) return value;
    if (fold(stack.back(), value)) cut(stack.back());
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
    if (step.position->getChildCount() == 0) {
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
treeAnalysis analyzeTree(node& root, Visitor& visitor) {
  searchDetail::counting<Visitor> counter{visitor, {}};
  counter.figures.search.value = searchTree(root, counter);
  counter.figures.size.positions += counter.figures.search.visited;
  counter.figures.size.leaves += counter.figures.search.leavesVisited;
  return counter.figures;
}

#endif  // TARVOK_ANALYSIS_H_
