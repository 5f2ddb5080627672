// The first pass: readWholeText, readPiece and readSkeleton, declared in
// tape.h, each an out-of-line instance of readTape. Kept out of line:
// inlined into makeTree, the loop took 2% more instructions.
#include "reading/tape.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "reading/notation.h"
#include "reading/reading.h"

namespace readingDetail {
namespace {

using notation::largestLeaf;
using notation::readDigits;
using notation::role;
using notation::roleOf;

constexpr std::uint32_t mostChildren = std::numeric_limits<int>::max();

// The number of the digit run that began at `from` and ends just before
// `to`, as the message for a leaf out of range shows it: without leading
// zeros, and cut short with its length added when very long. Digits inside
// nested groups belong to those groups and are left out.
std::string describeRun(const char* from, const char* to, bool negative) {
  constexpr std::size_t shown = notation::shownDigits;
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
  return notation::shownLeaf(negative, digits, count);
}

// The loop of the first pass, for every reading (see tape.h). `How` says
// which reading: wholeText, onePiece (which also keeps the end's pending
// digit run) or skeletonText; an empty type for the first two, so that the
// reading of a whole text takes no more instructions than it did before
// there were pieces.
struct wholeText {
  static constexpr bool split = false;
  static constexpr bool keepsEnd = false;
};
struct onePiece {
  static constexpr bool split = false;
  static constexpr bool keepsEnd = true;
  tapeWord* into;  // room for the words it writes
};
template <class How>
[[gnu::always_inline]] inline tape readTape(std::string_view text, int level,
                                            How how) {
  constexpr bool Split = How::split;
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
  std::size_t capacity = 1 + text.size() + deepest;
  if constexpr (Split) capacity = how.capacity;
  if constexpr (std::is_same_v<How, onePiece>) {
    result.start = how.into;
  } else {
    result.words.reset(new tapeWord[capacity]);
    result.start = result.words.get();
  }
  tapeWord* out = result.start;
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

  std::size_t nextPiece = 0;
  const char* pieceAt = nullptr;
  std::vector<piece>* pieces = nullptr;
  if constexpr (Split) {
    pieces = how.pieces;
    if (!pieces->empty()) pieceAt = pieces->front().from;
  }
  while (p != end) {
    if constexpr (Split) {
      if (p == pieceAt) {
        if (runStart != nullptr || negative) throw speculationMissed{};
        const piece& part = (*pieces)[nextPiece];
        const std::uint32_t took = part.count;
        if (took > mostChildren - count) throw speculationMissed{};
        count += took;
        *out++ = groupMark;
        *out++ = -static_cast<tapeWord>(nextPiece) - 1;
        number = part.read.endNumber;
        runStart = part.read.endRunStart;
        negative = part.read.endNegative;
        p = part.to;
        ++nextPiece;
        pieceAt =
            nextPiece < pieces->size() ? (*pieces)[nextPiece].from : nullptr;
        continue;
      }
    }
    switch (roleOf(*p++)) {
      case role::digit:
        if (runStart == nullptr) runStart = p - 1;
        p = readDigits(p - 1, end, number);
        // Most runs end at their ","; take it here rather than by another
        // turn of the loop. (Not where a piece may start just past it.)
        if (Split || p == end || *p != ',') break;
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
          throw nestingTooDeep(notation::tooDeepMessage());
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
    if constexpr (How::keepsEnd) {
      result.balanced = inside == open.get();
      result.endNumber = number;
      result.endRunStart = runStart;
      result.endNegative = negative;
    }
    *countAt = static_cast<tapeWord>(count);
    for (const enclosing* group = open.get(); group != inside; ++group) {
      *group->countAt = static_cast<tapeWord>(group->count);
    }
  }
  if (badStart != nullptr) {
    throw std::out_of_range(notation::outOfRangeMessage(
        describeRun(badStart, badEnd, badNegative)));
  }
  result.size = static_cast<std::size_t>(out - result.start);
  assert(result.size <= capacity);
  result.positions = result.size - 1 - groups;  // a group takes two words
  return result;
}

}  // namespace

[[gnu::noinline]] tape readWholeText(std::string_view text, int level) {
  return readTape(text, level, wholeText{});
}
[[gnu::noinline]] tape readPiece(std::string_view text, int level,
                                 tapeWord* into) {
  return readTape(text, level, onePiece{into});
}
[[gnu::noinline]] tape readSkeleton(std::string_view text, int level,
                                    skeletonText how) {
  return readTape(text, level, how);
}

}  // namespace readingDetail
