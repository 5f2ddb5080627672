// The figures of a tree and of its search: measureTree, lineOfPlay and
// searchFiguresOf, declared in figures.h.
#include "search/figures.h"

#include <algorithm>
#include <utility>

treeSize measureTree(node& root) {
  treeSize size;
  // Each entry: a position whose children are being counted, and the
  // index of the next one.
  std::vector<std::pair<node*, std::size_t>> open;
  size.positions = 1;
  if (root.getChildCount() == 0) {
    size.leaves = 1;
    return size;
  }
  open.emplace_back(&root, 0);
  while (!open.empty()) {
    auto& [position, next] = open.back();
    if (next == position->getChildCount()) {
      open.pop_back();
      continue;
    }
    node* child = position->getChildAt(static_cast<int>(next++));
    ++size.positions;
    if (child->getChildCount() == 0) {
      ++size.leaves;
      size.height = std::max(size.height, static_cast<int>(open.size()));
    } else {
      open.emplace_back(child, 0);
    }
  }
  return size;
}

std::vector<lineStep> lineOfPlay(node& root) {
  std::vector<lineStep> line;
  node* position = &root;
  for (;;) {
    const std::size_t count = position->getChildCount();
    std::size_t move = 0;
    while (move < count &&
           position->getChildAt(static_cast<int>(move))->getValue() !=
               position->getValue()) {
      ++move;
    }
    // minmax gives an inner position one of its children's values, so the
    // search ends only at a position without children.
    if (move == count) return line;
    position = position->getChildAt(static_cast<int>(move));
    line.push_back({move + 1, position->getValue()});
  }
}

namespace {

struct figureCounter {
  searchFigures figures;
  void enter(const searchStep& step) {
    ++figures.visited;
    if (step.position->getChildCount() == 0) ++figures.leavesVisited;
  }
  void skip(const searchStep&) { ++figures.pruned; }
  void leave(const searchStep&, int) {}
};

}  // namespace

searchFigures searchFiguresOf(node& root, searchRules rules) {
  figureCounter counter;
  counter.figures.value = searchTree(root, counter, rules);
  return counter.figures;
}
