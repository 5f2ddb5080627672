// The tree notation reader: makeTree, declared in tarvok.h. Two passes over
// the text: the first counts each group's children and checks the depth,
// the second builds the positions with every child list sized exactly.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "digits.h"
#include "node.h"
#include "tarvok.h"

namespace {

using notation::largestLeaf;
using notation::readDigits;
using notation::role;
using notation::roleOf;
using notation::skipDigits;

constexpr int maximizingStart = std::numeric_limits<int>::min();
constexpr int minimizingStart = std::numeric_limits<int>::max();
constexpr std::uint32_t mostChildren = std::numeric_limits<int>::max();

int startValue(int level) {
  return level % 2 == 0 ? maximizingStart : minimizingStart;
}

// How many children each group gets, in the order the groups open ([0] is
// the top call's own). One byte a group, since most have few children; the
// rare group with 255 or more keeps its count in `large`.
class childCounts {
 public:
  void add() { small.push_back(0); }
  std::size_t size() const { return small.size(); }
  void set(std::size_t group, std::uint32_t count) {
    if (count < spilled) {
      small[group] = static_cast<std::uint8_t>(count);
    } else {
      small[group] = spilled;
      large[group] = count;
    }
  }
  std::uint32_t of(std::size_t group) const {
    return small[group] < spilled ? small[group] : large.at(group);
  }
  void shrink() { small.shrink_to_fit(); }

 private:
  static constexpr std::uint8_t spilled = 255;
  std::vector<std::uint8_t> small;
  std::unordered_map<std::size_t, std::uint32_t> large;
};

// The first pass, so that the second can size every child list once. A
// digit run counts only once a "," or ")" completes it; a group counts as
// soon as it opens, since the end of the text closes it too.
childCounts countChildren(std::string_view text, int level) {
  const std::size_t mayOpen =
      static_cast<std::size_t>(maxDepth - std::clamp(level, 0, maxDepth));
  // The groups enclosing the one being read, innermost last.
  struct enclosing {
    std::size_t index;
    std::uint32_t count;
    bool pendingDigits;
  };
  std::vector<enclosing> open;
  open.reserve(mayOpen);
  childCounts counts;
  counts.add();
  std::size_t current = 0;
  std::uint32_t count = 0;
  bool pendingDigits = false;
  auto countOne = [&count] {
    if (count == mostChildren) {
      throw std::length_error("a group holds more than 2147483647 children");
    }
    ++count;
  };
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end) {
    switch (roleOf(*p++)) {
      case role::digit:
        pendingDigits = true;
        p = skipDigits(p, end);
        if (p == end || *p != ',') break;
        ++p;
        [[fallthrough]];
      case role::comma:
        if (pendingDigits) countOne();
        pendingDigits = false;
        break;
      case role::close:
        if (pendingDigits) countOne();
        counts.set(current, count);
        if (open.empty()) {
          counts.shrink();
          return counts;
        }
        current = open.back().index;
        count = open.back().count;
        pendingDigits = open.back().pendingDigits;
        open.pop_back();
        break;
      case role::open:
        if (open.size() == mayOpen) {
          throw nestingTooDeep("groups nest deeper than " +
                               std::to_string(maxDepth) +
                               " levels, the most a tree may have");
        }
        countOne();
        open.push_back({current, count, pendingDigits});
        current = counts.size();
        counts.add();
        count = 0;
        pendingDigits = false;
        break;
      case role::minus:
      case role::skip:
        break;
    }
  }
  // The end of the text closes the groups still open.
  counts.set(current, count);
  for (const enclosing& group : open) counts.set(group.index, group.count);
  counts.shrink();
  return counts;
}

// The number of the digit run that began at `from` and ends just before
// `to`, as the message for a leaf out of range shows it: without leading
// zeros, and cut short with its length added when very long. Digits inside
// nested groups belong to those groups and are left out.
std::string describeRun(const char* from, const char* to, bool negative) {
  constexpr std::size_t shown = 24;
  std::string digits;
  std::size_t count = 0;
  int depth = 0;
  for (const char* p = from; p != to; ++p) {
    switch (roleOf(*p)) {
      case role::open:
        ++depth;
        break;
      case role::close:
        --depth;
        break;
      case role::digit:
        if (depth == 0 && (count > 0 || *p != '0')) {
          if (digits.size() < shown) digits += *p;
          ++count;
        }
        break;
      default:
        break;
    }
  }
  std::string out = negative ? "-" + digits : digits;
  if (count > shown) out += "... (" + std::to_string(count) + " digits)";
  return out;
}

// The second pass: builds the positions, reading each group by a recursive
// call, with every child list reserved at the size the first pass found.
class builder {
 public:
  explicit builder(const childCounts& counts) : counts(counts) {}

  // Reads [p, end) into `into` at `level` up to the ")" that closes it;
  // returns the address just past that ")", or `end`.
  const char* readGroup(const char* p, const char* end, node& into, int level) {
    // The first pass read the same bytes by the same table, so there is a
    // count for every group; the test only keeps a slip from reading past.
    std::size_t expected = into.getChildCount();
    if (nextGroup < counts.size()) {
      expected += counts.of(nextGroup++);
      into.reserveChildren(expected);
    }
    std::uint64_t number = 0;  // saturated at largestLeaf + 1 between digits
    const char* runStart = nullptr;
    bool negative = false;
    while (p != end) {
      switch (roleOf(*p++)) {
        case role::digit:
          if (runStart == nullptr) runStart = p - 1;
          p = readDigits(p - 1, end, number);
          // Most runs end at their ","; take it here rather than by another
          // turn of the loop.
          if (p == end || *p != ',') break;
          ++p;
          [[fallthrough]];
        case role::comma:
          if (runStart != nullptr) {
            addLeaf(into, level, number, negative, runStart, p - 1);
            number = 0;
            runStart = nullptr;
            negative = false;
          }
          break;
        case role::minus:
          negative = true;
          break;
        case role::close:
          if (runStart != nullptr) {
            addLeaf(into, level, number, negative, runStart, p - 1);
          }
          assert(into.getChildCount() == expected);
          return p;
        case role::open:
          // Nothing else is appended to `into` while the group is read, so
          // appending its inner position first keeps the order of children
          // and lets the group be read in place.
          p = readGroup(p, end, addInner(into, level), level + 1);
          break;
        case role::skip:
          break;
      }
    }
    assert(into.getChildCount() == expected);
    return p;
  }

 private:
  // Kept out of line, as is addInner, so that readGroup, which recurses
  // once per level of nesting, has a small frame.
  [[gnu::noinline]] static void addLeaf(node& into, int level,
                                        std::uint64_t number, bool negative,
                                        const char* runStart,
                                        const char* runEnd) {
    if (number > largestLeaf) {
      throw std::out_of_range(
          "leaf " + describeRun(runStart, runEnd, negative) +
          " is out of range: leaves run from -2147483647 to 2147483647");
    }
    const int magnitude = static_cast<int>(number);
    node leaf;
    leaf.setLevel(level);
    leaf.setValue(negative ? -magnitude : magnitude);
    leaf.setParent(&into);
    into.addChild(std::move(leaf));
  }

  [[gnu::noinline]] static node& addInner(node& into, int level) {
    node inner;
    inner.setLevel(level);
    inner.setValue(startValue(level));
    inner.setParent(&into);
    into.addChild(std::move(inner));
    return *into.getChildAt(static_cast<int>(into.getChildCount() - 1));
  }

  const childCounts& counts;
  std::size_t nextGroup = 0;
};

}  // namespace

std::pair<node, std::string_view> makeTree(std::string_view text, node parent,
                                           int level) {
  const childCounts counts = countChildren(text, level);
  builder build(counts);
  const char* rest =
      build.readGroup(text.data(), text.data() + text.size(), parent, level);
  return {std::move(parent),
          text.substr(static_cast<std::size_t>(rest - text.data()))};
}
