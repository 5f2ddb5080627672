// Helpers shared by the tests: the driver's way of reading a whole tree
// text, a one-line picture of every value in a tree, and the program's
// usage errors as the tests expect them.
#ifndef TARVOK_TESTS_TREE_HELPERS_H_
#define TARVOK_TESTS_TREE_HELPERS_H_

#include <climits>
#include <string>
#include <string_view>

#include "node.h"
#include "tarvok.h"

// Every value in the tree, pre-order: "3[3[3 5] 2[2 9]]".
inline std::string values(node* n) {
  std::string out = std::to_string(n->getValue());
  const int count = static_cast<int>(n->getChildCount());
  if (count == 0) return out;
  out += '[';
  for (int i = 0; i < count; ++i) {
    if (i != 0) out += ' ';
    out += values(n->getChildAt(i));
  }
  return out + ']';
}

inline node emptyRoot() {
  node root;
  root.setLevel(0);
  root.setValue(INT_MIN);
  return root;
}

// The driver's parse: the first byte dropped, the rest read at level 1.
inline node parseWhole(std::string_view text) {
  return makeTree(text.substr(1), emptyRoot(), 1).first;
}

inline int evaluate(std::string_view text) {
  node root = parseWhole(text);
  minmax(&root);
  return root.getValue();
}

inline std::string nested(int depth, std::string_view inside) {
  return std::string(static_cast<std::size_t>(depth), '(') +
         std::string(inside) +
         std::string(static_cast<std::size_t>(depth), ')');
}

// The line that ends every usage error.
inline const std::string tryHelpLine =
    "Try 'tarvok --help' for more information.\n";

// What a usage error writes on standard error.
inline std::string usageError(const std::string& message) {
  return "tarvok: " + message + "\n" + tryHelpLine;
}

// What a first argument that selects no mode writes on standard error;
// `shown` is the argument as the message quotes it.
inline std::string unknownArgument(std::string_view shown) {
  return usageError("unknown argument '" + std::string(shown) + "'");
}

#endif  // TARVOK_TESTS_TREE_HELPERS_H_
