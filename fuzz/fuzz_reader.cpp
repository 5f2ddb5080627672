// libFuzzer target: the reader alone. Any bytes, their first dropped as the
// driver drops it, are read by makeTree and by a plain byte-at-a-time
// reader here, which lists the positions in text order in one array; both
// must accept or reject alike, and an accepted text must give the same
// tree, with every link, level and minimax value right, the root
// maximizing or minimizing. On one input in 64, the split reading
// (evaluateTree on a pool, the split threshold at a few bytes) gives the
// same tree, rest and error. On
// a quarter of the inputs, the plain reader of tests/support/reference_model.h
// agrees too, and a second evaluation and a dump change nothing.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "fuzz_common.h"
#include "outputs/outputs.h"
#include "reading/reading.h"
#include "support/reference_model.h"
#include "support/tree_compare.h"
#include "threads/threads.h"
#include "tree/tree.h"

using fuzzCommon::broken;
using fuzzCommon::require;

namespace {

// One position as the plain reading lists it, in text order: a group where
// its "(" stands, a leaf where its "," or ")" completes it.
struct listed {
  int level;
  int value;
  std::size_t children;
};

enum class outcome { ok, outOfRange, tooDeep };

// Reads `text` as the driver does (its first byte dropped, the rest the
// root's group), byte by byte: digits make a leaf, completed by the next ","
// or ")"; a "-" before that makes it negative; "(" opens a group, ")"
// closes one; every other byte is skipped; the text's end closes every
// group and drops pending digits. Each group folds its children's values
// as they complete, so the values come out evaluated.
outcome readPlainly(std::string_view text, bool minimizingRoot,
                    std::vector<listed>& positions) {
  positions.clear();
  positions.reserve(text.size() + 1);
  struct open {
    std::size_t at;  // its entry in `positions`
    std::string digits;
    bool negative = false;
  };
  std::vector<open> groups;
  auto maximizes = [minimizingRoot](int level) {
    return (level % 2 == 0) != minimizingRoot;
  };
  auto fold = [&](std::size_t into, int value) {
    listed& group = positions[into];
    ++group.children;
    if (maximizes(group.level) ? value > group.value : value < group.value) {
      group.value = value;
    }
  };
  // Completes the pending leaf of the innermost group; false when out of
  // range.
  auto complete = [&]() {
    open& g = groups.back();
    if (g.digits.empty()) return true;
    const std::size_t nonZero = g.digits.find_first_not_of('0');
    const std::string digits =
        nonZero == std::string::npos ? "0" : g.digits.substr(nonZero);
    if (digits.size() > 10 || (digits.size() == 10 && digits > "2147483647")) {
      return false;
    }
    const int magnitude = std::stoi(digits);
    const int value = g.negative ? -magnitude : magnitude;
    positions.push_back({positions[g.at].level + 1, value, 0});
    fold(g.at, value);
    g.digits.clear();
    g.negative = false;
    return true;
  };
  positions.push_back({0, maximizes(0) ? INT_MIN : INT_MAX, 0});
  groups.push_back({0, {}, false});
  for (std::size_t i = 1; i < text.size() && !groups.empty(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      groups.back().digits += c;
    } else if (c == '-') {
      groups.back().negative = true;
    } else if (c == ',') {
      if (!complete()) return outcome::outOfRange;
    } else if (c == ')') {
      if (!complete()) return outcome::outOfRange;
      const std::size_t closed = groups.back().at;
      groups.pop_back();
      if (!groups.empty()) fold(groups.back().at, positions[closed].value);
    } else if (c == '(') {
      if (groups.size() == static_cast<std::size_t>(maxDepth)) {
        return outcome::tooDeep;
      }
      const int level = positions[groups.back().at].level + 1;
      groups.push_back({positions.size(), {}, false});
      positions.push_back({level, maximizes(level) ? INT_MIN : INT_MAX, 0});
    }
  }
  // The end closes what is open, innermost first, pending digits dropped.
  while (groups.size() > 1) {
    const std::size_t closed = groups.back().at;
    groups.pop_back();
    fold(groups.back().at, positions[closed].value);
  }
  return outcome::ok;
}

// Whether the tree at `actual` lists as `expected` from `next` on, in text
// order: the same levels, values and numbers of children, each child
// linking back to its parent. Leaves `next` past the subtree.
bool sameAsListed(node* actual, const std::vector<listed>& expected,
                  std::size_t& next) {
  if (next == expected.size()) return false;
  const listed& want = expected[next++];
  if (actual->getLevel() != want.level || actual->getValue() != want.value ||
      actual->getChildCount() != want.children) {
    return false;
  }
  if (want.children == 0) return true;
  node* child = actual->getChildAt(0);
  for (std::size_t i = 0; i < want.children; ++i, ++child) {
    // The children stand one after another.
    if (child->getParent() != actual || !sameAsListed(child, expected, next)) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzCommon::silenceStandardOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // The root maximizes or, for every other size in fours, minimizes.
  const player rootPlayer = size / 4 % 2 == 0 ? player::max : player::min;
  const bool minimizing = rootPlayer == player::min;
  static std::vector<listed> expected;
  const outcome want = readPlainly(text, minimizing, expected);
  // The split reading, on three workers, the threshold at 1 to 4 bytes
  // (picked by the last byte), so that even short texts are split. It costs
  // dozens of times the rest, handing tiny pieces between threads: one
  // input in 64, picked by its size, takes it.
  const bool splits = size % 64 == 3;
  static workerPool* const pool = new workerPool(3);  // outlives every input
  const std::size_t splitBytes = 1 + data[size - 1] % 4;
  node split;
  split.setValue(minimizing ? INT_MAX : INT_MIN);
  std::string splitRest;
  std::string splitError;
  if (splits) {
    try {
      splitRest = std::string(
          evaluateTree(split, text.substr(1), 1, rootPlayer, pool, splitBytes));
    } catch (const std::exception& e) {
      splitError = std::string(typeid(e).name()) + ": " + e.what();
    }
  }
  auto sameError = [&](const std::exception& e) {
    require(!splits ||
                splitError == std::string(typeid(e).name()) + ": " + e.what(),
            "split reading: another error");
  };

  node root;
  root.setValue(minimizing ? INT_MAX : INT_MIN);
  std::string_view rest;
  try {
    auto made = makeTree(text.substr(1), root, 1, rootPlayer);
    root = std::move(made.first);
    rest = made.second;
  } catch (const nestingTooDeep& e) {
    // Found before any leaf out of range, which the plain reading may meet
    // first.
    require(want != outcome::ok, "too deep, but the plain reading read it");
    sameError(e);
    return 0;
  } catch (const std::out_of_range& e) {
    require(want == outcome::outOfRange, "out of range only for the reader");
    sameError(e);
    return 0;
  }
  require(want == outcome::ok, "read, but the plain reading failed");
  require(!splits || splitError.empty(), "split reading: an error");
  require(!splits || splitRest == rest, "split reading: another rest");

  // As the driver does: the reader links all but the root's own children.
  linkChildren(&root);
  minmax(&root, rootPlayer);
  std::size_t next = 0;
  if (!sameAsListed(&root, expected, next) || next != expected.size()) {
    broken("differs from the plain reading, or a parent link");
  }
  if (splits) {
    const std::string where = treeDifference(&root, &split);
    if (!where.empty()) broken("split reading differs at " + where);
  }

  // A quarter of the inputs, picked by their size so that a mutation that
  // changes the size may try them: the reference model's own reading, a
  // second evaluation and the dump, which copies the whole tree.
  if (size % 4 == 0) {
    reference::position model;
    if (reference::parse(text, model, true, minimizing) !=
        reference::outcome::ok) {
      broken("the reference model rejects what both readers read");
    }
    const std::string where = reference::difference(&root, model);
    if (!where.empty()) broken("differs from the reference model at " + where);
    minmax(&root, rootPlayer);
    if (!reference::difference(&root, model).empty()) broken("second pass");
    printTree(root);
    if (!reference::difference(&root, model).empty()) broken("dump");
  }
  return 0;
}
