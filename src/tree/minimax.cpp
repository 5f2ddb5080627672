// The minimax evaluator and the parent links: minmax, linkParents and
// linkChildren, declared in tree.h. They work on the stored tree in place
// and step through a list from the address of its first child; minmax and
// linkParents make one call per position that has children.
#include "tree/tree.h"

void minmax(node* position, player root) {
  const bool maximizing = maximizes(position->getLevel(), root);
  int best = position->getValue();
  const auto count = position->getChildCount();
  if (count != 0) {
    node* const first = position->getChildAt(0);
    for (node* child = first; child != first + count; ++child) {
      // A childless position keeps its value: no call needed for a leaf.
      if (child->getChildCount() != 0) minmax(child, root);
      const int value = child->getValue();
      if (maximizing ? best < value : best > value) best = value;
    }
  }
  position->setValue(best);
}

void linkParents(node* root) {
  const auto count = root->getChildCount();
  if (count == 0) return;
  node* const first = root->getChildAt(0);
  for (node* child = first; child != first + count; ++child) {
    child->setParent(root);
    if (child->getChildCount() != 0) linkParents(child);
  }
}

void linkChildren(node* position) {
  const auto count = position->getChildCount();
  if (count == 0) return;
  node* const first = position->getChildAt(0);
  for (node* child = first; child != first + count; ++child) {
    child->setParent(position);
  }
}
