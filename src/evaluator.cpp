// The minimax evaluator and the parent links: minmax and linkParents,
// declared in tarvok.h. Both walk the stored tree in place through
// getChildAt, one call per position that has children.
#include "node.h"
#include "tarvok.h"

void minmax(node* position) {
  const bool maximizing = position->getLevel() % 2 == 0;
  int best = position->getValue();
  const int count = static_cast<int>(position->getChildCount());
  for (int i = 0; i < count; ++i) {
    node* child = position->getChildAt(i);
    // A childless position keeps its value: no call needed for a leaf.
    if (child->getChildCount() != 0) minmax(child);
    const int value = child->getValue();
    if (maximizing ? best < value : best > value) best = value;
  }
  position->setValue(best);
}

void linkParents(node* root) {
  const int count = static_cast<int>(root->getChildCount());
  for (int i = 0; i < count; ++i) {
    node* child = root->getChildAt(i);
    child->setParent(root);
    if (child->getChildCount() != 0) linkParents(child);
  }
}
