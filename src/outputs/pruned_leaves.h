// The leaves inside the subtrees a search prunes, for the keys of --explain
// and --json ("which leaves are pruned"). Internal to the outputs layer.
#ifndef TARVOK_OUTPUTS_PRUNED_LEAVES_H_
#define TARVOK_OUTPUTS_PRUNED_LEAVES_H_

#include <cstddef>
#include <utility>
#include <vector>

#include "search/search.h"
#include "tree/tree.h"

// forEachLeaf()
//
// Calls `take(value)` with the value of each position without children in
// the subtree at `top` (`top` itself if it has none), in written order,
// while `take` returns true; returns false once it has returned false.
// Walks without recursion; memory is a frame a level of the subtree.
template <class Take>
bool forEachLeaf(node& top, Take&& take) {
  if (top.getChildCount() == 0) return take(top.getValue());
  std::vector<std::pair<node*, std::size_t>> open{{&top, 0}};
  while (!open.empty()) {
    auto& [position, next] = open.back();
    if (next == position->getChildCount()) {
      open.pop_back();
      continue;
    }
    node* child = position->getChildAt(static_cast<int>(next++));
    if (child->getChildCount() != 0) {
      open.push_back({child, 0});
    } else if (!take(child->getValue())) {
      return false;
    }
  }
  return true;
}

// A searchTree visitor that tells `take` the leaves of each subtree the
// search skips, in written order, as forEachLeaf does.
template <class Take>
struct prunedLeaves {
  Take take;
  void enter(const searchStep&) {}
  void skip(const searchStep& step) { forEachLeaf(*step.position, take); }
  void leave(const searchStep&, int) {}
};

#endif  // TARVOK_OUTPUTS_PRUNED_LEAVES_H_
