// Helpers shared by the tests: trees made from their text without the
// reading layer, so that a test of a layer that reads no text can still
// write its trees as text, and a one-line picture of every value in a tree.
#ifndef TARVOK_SUPPORT_TREE_HELPERS_H_
#define TARVOK_SUPPORT_TREE_HELPERS_H_

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tree/tree.h"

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

// A root as the driver makes it: level 0, the maximizing start value.
inline node emptyRoot() {
  node root;
  root.setLevel(0);
  root.setValue(INT_MIN);
  return root;
}

// buildTree()
//
// The tree `text` holds, as the program reads it leniently: the first byte
// dropped, the rest read as the root's group, `root` moving at level 0. Made
// by a plain reading of the notation's rules, one byte at a time (digits
// make a leaf, completed by "," or ")"; a "-" before that makes it
// negative; "(" opens a group, ")" closes one; the end of the text closes
// the groups left open and drops pending digits; any other byte is
// skipped), into nodes added one by one: not by makeTree, so that it needs
// only the tree layer. Without recursion, so that a chain nested maxDepth
// deep is fine. The parent links are final; inner positions hold their
// start values until minmax is called. Throws std::out_of_range for a leaf
// beyond 2147483647; nesting is not limited.
inline node buildTree(std::string_view text, player root = player::max) {
  struct open {
    node position;
    std::string digits;
    bool negative = false;
  };
  std::vector<open> stack(1);
  stack[0].position.setLevel(0);
  stack[0].position.setValue(startValue(0, root));
  auto complete = [&stack] {
    open& at = stack.back();
    if (at.digits.empty()) return;
    const int magnitude = std::stoi(at.digits);  // std::out_of_range
    node leaf;
    leaf.setLevel(static_cast<int>(stack.size()));
    leaf.setValue(at.negative ? -magnitude : magnitude);
    at.position.addChild(std::move(leaf));
    at.digits.clear();
    at.negative = false;
  };
  auto close = [&stack] {
    node inner = std::move(stack.back().position);
    stack.pop_back();
    stack.back().position.addChild(std::move(inner));
  };
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      stack.back().digits += c;
    } else if (c == '-') {
      stack.back().negative = true;
    } else if (c == ',') {
      complete();
    } else if (c == ')') {
      complete();
      if (stack.size() == 1) break;
      close();
    } else if (c == '(') {
      open inner;
      inner.position.setLevel(static_cast<int>(stack.size()));
      inner.position.setValue(
          startValue(static_cast<int>(stack.size()), root));
      stack.push_back(std::move(inner));
    }
  }
  while (stack.size() > 1) close();
  node tree = std::move(stack[0].position);
  linkParents(&tree);
  return tree;
}

// buildTree(text, root), evaluated by minmax.
inline node evaluatedTree(std::string_view text, player root = player::max) {
  node tree = buildTree(text, root);
  minmax(&tree, root);
  return tree;
}

// The root's minimax value of `text`, read as buildTree reads it.
inline int evaluate(std::string_view text) {
  return evaluatedTree(text).getValue();
}

// `inside` nested in `depth` groups: nested(2, "5") is "((5))".
inline std::string nested(int depth, std::string_view inside) {
  return std::string(static_cast<std::size_t>(depth), '(') +
         std::string(inside) +
         std::string(static_cast<std::size_t>(depth), ')');
}

#endif  // TARVOK_SUPPORT_TREE_HELPERS_H_
