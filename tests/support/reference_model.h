// A second, deliberately plain reader and evaluator of the tree notation:
// one byte at a time, digits collected in a string and converted with
// std::stoi, a call per group. Slow and obviously right, it is the oracle
// that the real reader is compared with on random and fuzzed text.
#ifndef TARVOK_SUPPORT_REFERENCE_MODEL_H_
#define TARVOK_SUPPORT_REFERENCE_MODEL_H_

#include <climits>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tree/tree.h"

namespace reference {

struct position {
  int level = 0;
  int value = 0;
  std::vector<position> children;
};

enum class outcome { ok, outOfRange, tooDeep };

struct tooDeep {};

// Reads text[at...] into `into`, whose group is `depth` deep; returns where
// the group's ")" ends, or the text's end. With `minimizingRoot`, the odd
// levels maximize rather than the even ones.
inline std::size_t read(std::string_view text, std::size_t at, position& into,
                        int level, int depth, bool minimizingRoot = false) {
  std::string digits;
  bool negative = false;
  auto complete = [&] {
    const int magnitude = std::stoi(digits);  // throws std::out_of_range
    into.children.push_back({level, negative ? -magnitude : magnitude, {}});
    digits.clear();
    negative = false;
  };
  while (at < text.size()) {
    const char c = text[at++];
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (c == '-') {
      negative = true;
    } else if (c == ',') {
      if (!digits.empty()) complete();
    } else if (c == ')') {
      if (!digits.empty()) complete();
      return at;
    } else if (c == '(') {
      if (depth >= maxDepth) throw tooDeep{};
      const bool maximizing = (level % 2 == 0) != minimizingRoot;
      position inner{level, maximizing ? INT_MIN : INT_MAX, {}};
      at = read(text, at, inner, level + 1, depth + 1, minimizingRoot);
      into.children.push_back(std::move(inner));
    }
  }
  return at;
}

inline void evaluate(position& p, bool minimizingRoot = false) {
  const bool maximizing = (p.level % 2 == 0) != minimizingRoot;
  for (position& child : p.children) {
    evaluate(child, minimizingRoot);
    if (maximizing ? p.value < child.value : p.value > child.value) {
      p.value = child.value;
    }
  }
}

// The whole run on a non-empty tree text: the first byte dropped, the rest
// read as the root's group, then evaluated when `evaluated`; the root
// minimizes with `minimizingRoot`.
inline outcome parse(std::string_view text, position& root, bool evaluated,
                     bool minimizingRoot = false) {
  root = {0, minimizingRoot ? INT_MAX : INT_MIN, {}};
  try {
    read(text, 1, root, 1, 1, minimizingRoot);
  } catch (const std::out_of_range&) {
    return outcome::outOfRange;
  } catch (const tooDeep&) {
    return outcome::tooDeep;
  }
  if (evaluated) evaluate(root, minimizingRoot);
  return outcome::ok;
}

// Whether `actual` matches `expected` in levels, values and children;
// `path` leaves the child indices down to the first mismatch.
inline bool same(node* actual, const position& expected,
                 std::vector<std::size_t>& path) {
  if (actual->getLevel() != expected.level ||
      actual->getValue() != expected.value ||
      actual->getChildCount() != expected.children.size()) {
    return false;
  }
  for (std::size_t i = 0; i < expected.children.size(); ++i) {
    path.push_back(i);
    if (!same(actual->getChildAt(static_cast<int>(i)), expected.children[i],
              path)) {
      return false;
    }
    path.pop_back();
  }
  return true;
}

// Where `actual` first differs from `expected`, as a path of child
// indices, or "" where it does not.
inline std::string difference(node* actual, const position& expected) {
  std::vector<std::size_t> path;
  if (same(actual, expected, path)) return "";
  std::string where = "root";
  for (std::size_t i : path) where += "/" + std::to_string(i);
  return where;
}

}  // namespace reference

#endif  // TARVOK_SUPPORT_REFERENCE_MODEL_H_
