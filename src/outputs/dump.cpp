// The tree dump: printTree, declared in dump.h.
#include "outputs/dump.h"

#include <iostream>

namespace {

// Prints a subtree by plain recursion, each position before its children, so stack use grows with
// the tree's height.
void dumpTree(node* position) {
  std::cout << position->getValue() << ' ' << position->getLevel() << ' ';
  const int count = static_cast<int>(position->getChildCount());
  if (count == 0) return;
  std::cout << "\n|\n";
  for (int i = 0; i < count; ++i) dumpTree(position->getChildAt(i));
  std::cout << std::endl;
}

}  // namespace

// The walk borrows the address of `n`, which lives until it returns.
void printTree(node n) { dumpTree(&n); }
