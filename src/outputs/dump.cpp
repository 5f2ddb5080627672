// The tree dump: printTree, declared in tarvok.h.
#include <iostream>

#include "node.h"
#include "tarvok.h"

namespace {

void dumpTree(node* position) {
  std::cout << position->getValue() << ' ' << position->getLevel() << ' ';
  const int count = static_cast<int>(position->getChildCount());
  if (count == 0) return;
  std::cout << "\n|\n";
  for (int i = 0; i < count; ++i) dumpTree(position->getChildAt(i));
  std::cout << std::endl;
}

}  // namespace

void printTree(node n) { dumpTree(&n); }
