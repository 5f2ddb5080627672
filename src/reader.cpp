// The tree notation reader: makeTree, declared in tarvok.h. Two passes: the
// first reads the text once, checking it and writing what it holds to a
// tape of 32-bit words; the second builds the positions from the tape, each
// child list cut at its exact size from one arena, each position written
// once, in its final place, with its final parent link.
#include <sys/mman.h>

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "digits.h"
#include "levels.h"
#include "node.h"
#include "tarvok.h"

namespace {

using notation::largestLeaf;
using notation::readDigits;
using notation::role;
using notation::roleOf;

// A tree of fewer positions takes its lists from the heap, each on its own:
// an arena's block is whole pages, registered in a table that every list
// freed on any thread looks through, and a batch of many small trees on
// many threads would fill that table and round every tree up to a page.
constexpr std::size_t arenaPositions = 1024;
constexpr std::uint32_t mostChildren = std::numeric_limits<int>::max();

// Backs a large block with huge pages where the system offers them: one
// page fault per two megabytes written instead of one per four kilobytes.
// Only advice: a system without them runs the same, slower.
void adviseHugePages(void* start, std::size_t size) {
  constexpr std::uintptr_t hugePage = std::uintptr_t{2} << 20;
  if (size < 4 * hugePage) return;
  const auto at = reinterpret_cast<std::uintptr_t>(start);
  const std::uintptr_t from = (at + hugePage - 1) & ~(hugePage - 1);
  const std::uintptr_t to = (at + size) & ~(hugePage - 1);
  ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// The tape holds the positions in the order of the tree's lists, each
// group before what it holds: a leaf is its value; a group is groupMark
// followed by its number of children, then those children. No leaf can
// take the mark's value, one below the least a leaf may have. The tape
// opens with the number of children of the position read into.
using tapeWord = std::int32_t;
constexpr tapeWord groupMark = std::numeric_limits<tapeWord>::min();

struct tape {
  std::unique_ptr<tapeWord[]> words;
  std::size_t size = 0;        // words written
  std::size_t positions = 0;   // leaves and groups
  std::size_t depth = 0;       // no more groups are ever open at once
  const char* rest = nullptr;  // just past the ")" closing the top group
};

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

// The first pass. A digit run becomes a leaf once a "," or ")" completes
// it; a group counts as a child as soon as it opens, since the end of the
// text closes it too. Digits standing before a group wait, with their
// sign, until the group closes, and join the digits after it.
//
// The text's shape is checked in full before any leaf is rejected: a leaf
// out of range is remembered and the pass goes on, so that groups nested
// too deep, or too many children, are reported first wherever they stand.
// Kept out of line: inlined into makeTree, its loop took 2% more
// instructions.
[[gnu::noinline]] tape readTape(std::string_view text, int level) {
  const std::size_t mayOpen =
      static_cast<std::size_t>(maxDepth - std::clamp(level, 0, maxDepth));
  // No more groups can be open at once than there are bytes.
  const std::size_t deepest = std::min(mayOpen, text.size());
  // A leaf takes a word and at least two bytes, a digit and the "," or ")"
  // completing it; a group two words and its "(" and, unless the text ends
  // inside it, a ")" of its own, which may also complete a leaf. So the
  // words after the first never outnumber the bytes by more than the
  // groups left open. The system provides the pages only as they are
  // written.
  tape result;
  const std::size_t capacity = 1 + text.size() + deepest;
  result.words.reset(new tapeWord[capacity]);
  tapeWord* out = result.words.get();
  adviseHugePages(out, capacity * sizeof(tapeWord));

  // The groups enclosing the one being read, innermost last, with the
  // digit run that each had pending when the next one opened. Never deeper
  // than the text is long, nor than mayOpen.
  struct enclosing {
    tapeWord* countAt;
    std::uint64_t number;
    const char* runStart;
    std::uint32_t count;
    bool negative;
  };
  const std::unique_ptr<enclosing[]> open(new enclosing[deepest]);
  enclosing* inside = open.get();  // just above the innermost
  result.depth = deepest;

  tapeWord* countAt = out++;
  std::uint32_t count = 0;
  std::uint64_t number = 0;  // saturated at largestLeaf + 1 between digits
  const char* runStart = nullptr;
  bool negative = false;
  std::size_t groups = 0;
  // The first leaf out of range: its digits, and the byte completing it.
  const char* badStart = nullptr;
  const char* badEnd = nullptr;
  bool badNegative = false;

  auto countOne = [&count] {
    if (count == mostChildren) {
      throw std::length_error("a group holds more than 2147483647 children");
    }
    ++count;
  };
  const char* p = text.data();
  const char* const end = p + text.size();
  auto completeLeaf = [&] {
    countOne();
    if (number > largestLeaf && badStart == nullptr) {
      badStart = runStart;
      badEnd = p - 1;
      badNegative = negative;
    }
    const auto magnitude = static_cast<tapeWord>(std::min(number, largestLeaf));
    *out++ = negative ? -magnitude : magnitude;
    number = 0;
    runStart = nullptr;
    negative = false;
  };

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
        if (runStart != nullptr) completeLeaf();
        break;
      case role::minus:
        negative = true;
        break;
      case role::close:
        if (runStart != nullptr) completeLeaf();
        *countAt = static_cast<tapeWord>(count);
        if (inside == open.get()) {
          result.rest = p;
          p = end;
          break;
        }
        --inside;
        countAt = inside->countAt;
        count = inside->count;
        number = inside->number;
        runStart = inside->runStart;
        negative = inside->negative;
        break;
      case role::open:
        if (inside == open.get() + deepest) {
          throw nestingTooDeep("groups nest deeper than " +
                               std::to_string(maxDepth) +
                               " levels, the most a tree may have");
        }
        countOne();
        ++groups;
        *inside++ = {countAt, number, runStart, count, negative};
        *out++ = groupMark;
        countAt = out++;
        count = 0;
        number = 0;
        runStart = nullptr;
        negative = false;
        break;
      case role::skip:
        break;
    }
  }
  if (result.rest == nullptr) {
    // The end of the text closes the groups still open, and drops the
    // digits pending in each.
    result.rest = end;
    *countAt = static_cast<tapeWord>(count);
    for (const enclosing* group = open.get(); group != inside; ++group) {
      *group->countAt = static_cast<tapeWord>(group->count);
    }
  }
  if (badStart != nullptr) {
    throw std::out_of_range(
        "leaf " + describeRun(badStart, badEnd, badNegative) +
        " is out of range: leaves run from -2147483647 to 2147483647");
  }
  result.size = static_cast<std::size_t>(out - result.words.get());
  assert(result.size <= capacity);
  result.positions = result.size - 1 - groups;  // a group takes two words
  return result;
}

// Hands the pages of a large tape back to the system as the second pass
// leaves them behind, so that the tape and the tree it becomes never take
// their full room at once: a huge page at a time.
class tapeReturner {
 public:
  tapeReturner(const tapeWord* start, std::size_t words)
      : from(reinterpret_cast<std::uintptr_t>(start)),
        next(words * sizeof(tapeWord) >= 8 * page ? from + page : ~0ull) {}

  void passed(const tapeWord* cursor) {
    const auto at = reinterpret_cast<std::uintptr_t>(cursor);
    if (at < next) return;
    const std::uintptr_t first = (from + page - 1) & ~(page - 1);
    const std::uintptr_t last = at & ~(page - 1);
    if (last > first) {
      // Advice only: the pages read as zero if touched again, and they
      // never are.
      ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
      from = last;
    }
    next = at + page;
  }

 private:
  static constexpr std::uintptr_t page = std::uintptr_t{2} << 20;
  std::uintptr_t from;
  std::uintptr_t next;
};

// The second pass: appends the positions on `tape` to `top`, at `level`,
// with `root` moving at level 0.
// Walks the tape with a stack of the lists being filled rather than by
// recursion. Every list is reserved at its size before its first child, so
// no list moves once made, and a child's parent link is final as written.
void buildFromTape(const tape& from, node& top, int level, player root) {
  const tapeWord* cursor = from.words.get();
  const auto topCount = static_cast<std::uint32_t>(*cursor++);
  if (topCount == 0) return;
  tapeReturner returner(cursor, from.size - 1);

  const std::size_t had = top.getChildCount();
  top.reserveChildren(had + topCount);
  // The children `top` had moved with their list; their own children link
  // to them anew.
  for (std::size_t i = 0; i < had; ++i) {
    node* child = top.getChildAt(static_cast<int>(i));
    const int grandchildren = static_cast<int>(child->getChildCount());
    for (int j = 0; j < grandchildren; ++j) {
      child->getChildAt(j)->setParent(child);
    }
  }

  // The lists being filled, innermost on top, with the children each has
  // still to take.
  struct filling {
    node* into;
    std::uint32_t left;
  };
  const std::unique_ptr<filling[]> stack(new filling[from.depth]);
  filling* above = stack.get();  // just above the innermost
  node* into = &top;
  std::uint32_t left = topCount;
  // Every child of `into` is made by moving this out, its value set first:
  // a move leaves the model's other fields, and its list stays empty.
  node model;
  model.setLevel(level);
  model.setParent(into);
  for (;;) {
    // Runs of leaves, most of a tree, take the short way.
    while (left != 0 && *cursor != groupMark) {
      --left;
      returner.passed(cursor);
      model.setValue(*cursor++);
      into->addChild(std::move(model));
    }
    if (left == 0) {
      if (above == stack.get()) return;
      --above;
      into = above->into;
      left = above->left;
      model.setLevel(--level);
      model.setParent(into);
      continue;
    }
    --left;
    returner.passed(cursor);
    ++cursor;
    model.setValue(startValue(level, root));
    into->addChild(std::move(model));
    const auto count = static_cast<std::uint32_t>(*cursor++);
    if (count == 0) continue;
    node* inner = into->getChildAt(static_cast<int>(into->getChildCount() - 1));
    inner->reserveChildren(count);
    *above++ = {into, left};
    into = inner;
    left = count;
    model.setLevel(++level);
    model.setParent(into);
  }
}

}  // namespace

std::pair<node, std::string_view> makeTree(std::string_view text, node parent,
                                           int level, player root) {
  const tape read = readTape(text, level);
  if (read.positions >= arenaPositions) {
    const listArena lists((parent.getChildCount() + read.positions) *
                          sizeof(node));
    buildFromTape(read, parent, level, root);
  } else if (read.positions != 0) {
    buildFromTape(read, parent, level, root);
  }
  return {std::move(parent),
          text.substr(static_cast<std::size_t>(read.rest - text.data()))};
}
