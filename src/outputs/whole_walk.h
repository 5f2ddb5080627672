// The walk of a question picture (--blank): every position, as a search
// that prunes nothing and has no line of play would meet it. Internal to
// the outputs layer.
#ifndef TARVOK_OUTPUTS_WHOLE_WALK_H_
#define TARVOK_OUTPUTS_WHOLE_WALK_H_

#include <cstddef>
#include <vector>

#include "search/search.h"
#include "tree/tree.h"

// walkWhole()
//
// Tells `visitor` of every position of the tree at `root` in text order,
// as searchTree tells a plain visitor, but never skipping: enter(step)
// before a position's children, leave(step, value) after them, `value`
// being the value it holds. No step is on the line of play. Walks without
// recursion; memory is a frame a level.
template <class Visitor>
void walkWhole(node& root, Visitor& visitor) {
  searchStep rootStep;
  rootStep.position = &root;
  rootStep.children = root.getChildCount();
  visitor.enter(rootStep);
  std::vector<std::pair<searchStep, std::size_t>> open{{rootStep, 0}};
  while (!open.empty()) {
    auto& [step, next] = open.back();
    if (next == step.children) {
      visitor.leave(step, step.position->getValue());
      open.pop_back();
      continue;
    }
    searchStep child;
    child.position = step.position->getChildAt(static_cast<int>(next));
    child.children = child.position->getChildCount();
    child.depth = step.depth + 1;
    child.move = ++next;
    child.last = next == step.children;
    visitor.enter(child);
    if (child.children != 0) {
      open.push_back({child, 0});  // may move `step`, not used again
    } else {
      visitor.leave(child, child.position->getValue());
    }
  }
}

#endif  // TARVOK_OUTPUTS_WHOLE_WALK_H_
