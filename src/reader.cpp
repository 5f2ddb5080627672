// The tree notation reader: makeTree, declared in tarvok.h. Two passes: the
// first reads the text once, checking it and writing what it holds to a
// tape of 32-bit words; the second builds the positions from the tape, each
// child list cut at its exact size from one arena, each position written
// once, in its final place, with its final parent link.
//
// Also evaluateTree, the same reading split among the threads of a pool:
// see "The split reader" below.
#include <sys/mman.h>

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "digits.h"
#include "levels.h"
#include "node.h"
#include "pool.h"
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
  // Where the words are: in `words`, or, for a piece, in its bundle's
  // buffer (see readSplit).
  std::unique_ptr<tapeWord[]> words;
  tapeWord* start = nullptr;
  std::size_t size = 0;        // words written
  std::size_t positions = 0;   // leaves and groups
  std::size_t depth = 0;       // no more groups are ever open at once
  const char* rest = nullptr;  // just past the ")" closing the top group
  // Where the text ran out with no ")" closing the top group: whether every
  // group it opened had closed, and the digit run then pending, which the
  // end of the text drops, but which a reader of the text that follows
  // would go on with.
  bool balanced = false;
  std::uint64_t endNumber = 0;
  const char* endRunStart = nullptr;
  bool endNegative = false;
};

// The parts of a text that the split reader (below) has read on their own:
// each a run of the positions of one list, `count` of them, from `from` to
// `to`, read as a tape of its own. The first pass over the rest of the text
// steps over each, taking its count and the digit run pending at its end.
struct piece {
  const char* from;
  const char* to;
  int level;  // of the positions it holds
  tape read;
  std::uint32_t count = 0;  // positions in the piece's own list
  std::size_t listsAt = 0;  // where its lists start in the pieces' block
  // Where the second pass puts its positions: the node whose list holds
  // their slots, from `index` on, and the address they link to, the one
  // that node will have in its own slot.
  node* into = nullptr;
  node* link = nullptr;
  std::size_t index = 0;
  // The largest and smallest value among its positions, once evaluated.
  int most = 0;
  int least = 0;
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
//
// The splitting variant (`Split`) reads what the pieces leave: at the start
// of each piece it requires that no digit run and no "-" be pending, writes
// the piece's mark (groupMark, then minus one less its index) for the
// piece's positions, adds them to the group's count, and goes on at its end
// with the digit run pending there. It throws speculationMissed when a
// piece starts where something was pending after all.
struct speculationMissed {};

//
// `How` says which reading: wholeText, onePiece (which also keeps the end's
// pending digit run) or skeletonText; an empty type for the first two, so
// that the reading of a whole text takes no more instructions than it did
// before there were pieces.
struct wholeText {
  static constexpr bool split = false;
  static constexpr bool keepsEnd = false;
};
struct onePiece {
  static constexpr bool split = false;
  static constexpr bool keepsEnd = true;
  tapeWord* into;  // room for the words it writes
};
struct skeletonText {
  static constexpr bool split = true;
  static constexpr bool keepsEnd = false;
  std::vector<piece>* pieces;
  std::size_t capacity;  // a bound on the words it writes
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
    throw std::out_of_range(
        "leaf " + describeRun(badStart, badEnd, badNegative) +
        " is out of range: leaves run from -2147483647 to 2147483647");
  }
  result.size = static_cast<std::size_t>(out - result.start);
  assert(result.size <= capacity);
  result.positions = result.size - 1 - groups;  // a group takes two words
  return result;
}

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

// The lists being filled by the second pass, innermost on top, with the
// children each has still to take.
struct filling {
  node* into;
  std::uint32_t left;
};

// Fills the list of `into`, reserved for its `left` children, from the
// tape at `cursor`, the children at `level` and everything below them;
// returns where their positions end on the tape. Walks the tape with
// `stack`, room for the tape's depth, rather than by recursion. Every list
// is reserved at its size before its first child, so no list moves once
// made, and a child's parent link is final as written.
[[gnu::always_inline]] inline const tapeWord* fillList(
    const tapeWord* cursor, node* into, std::uint32_t left, int level,
    filling* stack, tapeReturner& returner, player root) {
  filling* above = stack;  // just above the innermost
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
      if (above == stack) return cursor;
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

// The second pass: appends the positions on `tape` to `top`, at `level`,
// with `root` moving at level 0.
void buildFromTape(const tape& from, node& top, int level, player root) {
  const tapeWord* cursor = from.start;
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
  // The same walk as fillList's, written out here: called through it, the
  // walk took more instructions on every shape.
  const std::unique_ptr<filling[]> stack(new filling[from.depth]);
  filling* above = stack.get();  // just above the innermost
  node* into = &top;
  std::uint32_t left = topCount;
  node model;
  model.setLevel(level);
  model.setParent(into);
  for (;;) {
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

// The split reader: evaluateTree on several threads.
//
// A first pass over the text in blocks, on every thread, counts how the
// nesting changes across each block and how low it gets. From that, one
// thread plans the pieces: runs of the positions of one list of about
// `target` bytes, cut after a ",", before a "(" or after a ")", never
// inside a group of the run. A group larger than `target` is not put in a
// piece: its own list is split the same way, and it stays, with the
// groups that hold it, in the skeleton, the part of the tree that no
// piece holds. Then the pieces are read on the workers, each to a tape of
// its own, and the skeleton on the calling thread, stepping over the
// pieces; the skeleton's lists are made at their full size, the pieces'
// positions included, and each piece is built and evaluated on a worker
// straight into its slots, with lists below of its own; last, the
// skeleton is evaluated from the pieces' extremes.
//
// A piece is read as if nothing were pending where it starts. Where a
// digit run or a "-" was pending after all, or anything else is amiss (a
// rejected text among them), the whole text is read again on the calling
// thread alone, which gives the sequential reading's result or error.

// How the nesting goes within a stretch of text: opened less closed, and
// the least depth after any of its bytes, from 0 before the first.
template <class Depth>
struct depthChange {
  Depth change = 0;
  Depth lowest = 0;
};

// The depths of a text, found by chunks of 64 bytes, blocks of 64 chunks
// and spans of 64 blocks, and the searches the planner makes over them.
// Depth 0 is the list being read; the depth "after byte i" is the depth
// once byte i has been read.
class depthIndex {
 public:
  static constexpr std::size_t chunkBytes = 64;
  static constexpr std::size_t blockBytes = 64 * chunkBytes;
  static constexpr std::size_t spanBytes = 64 * blockBytes;

  depthIndex(std::string_view text, workerPool& pool) : text_(text) {
    const std::size_t blocks = (text.size() + blockBytes - 1) / blockBytes;
    blocks_.resize(blocks);
    chunks_.resize((text.size() + chunkBytes - 1) / chunkBytes);
    const std::size_t tasks = std::min<std::size_t>(
        blocks, 4 * (static_cast<std::size_t>(pool.workers()) + 1));
    {
      taskGroup group(pool);
      for (std::size_t t = 0; t < tasks; ++t) {
        group.run([this, t, tasks, blocks] {
          for (std::size_t b = blocks * t / tasks; b < blocks * (t + 1) / tasks;
               ++b) {
            scanBlock(b);
          }
        });
      }
      group.wait();
    }
    starts_.resize(blocks + 1);
    spans_.resize((blocks + 63) / 64);
    for (std::size_t b = 0; b < blocks; ++b) {
      starts_[b + 1] = starts_[b] + blocks_[b].change;
      depthChange<std::int64_t>& span = spans_[b / 64];
      span.lowest = std::min(span.lowest, span.change + blocks_[b].lowest);
      span.change += blocks_[b].change;
    }
  }

  std::size_t size() const { return text_.size(); }
  std::string_view text() const { return text_; }

  // The depth before byte `at` (after all bytes before it).
  std::int64_t before(std::size_t at) const {
    const std::size_t b = at / blockBytes;
    std::int64_t depth = starts_[b];
    std::size_t i = b * blockBytes;
    for (; i + chunkBytes <= at; i += chunkBytes) {
      depth += chunks_[i / chunkBytes].change;
    }
    for (; i < at; ++i) depth += change(i);
    return depth;
  }

  // The first byte at or after `from` after which the depth is at most
  // `depth`; size() if none.
  std::size_t firstDown(std::size_t from, std::int64_t depth) const {
    std::size_t i = from;
    if (i >= size()) return size();
    std::int64_t d = before(i);  // after byte i - 1
    while (i < size()) {
      if (i % spanBytes == 0) {
        const depthChange<std::int64_t>& span = spans_[i / spanBytes];
        if (d + span.lowest > depth) {
          d += span.change;
          i += spanBytes;
          continue;
        }
      }
      if (i % blockBytes == 0) {
        const depthChange<std::int64_t>& block = blocks_[i / blockBytes];
        if (d + block.lowest > depth) {
          d += block.change;
          i += blockBytes;
          continue;
        }
      }
      if (i % chunkBytes == 0) {
        const depthChange<std::int8_t>& chunk = chunks_[i / chunkBytes];
        if (d + chunk.lowest > depth) {
          d += chunk.change;
          i += chunkBytes;
          continue;
        }
      }
      d += change(i);
      if (d <= depth) return i;
      ++i;
    }
    return size();
  }

  // The last byte before `to` after which the depth is at most `depth`;
  // npos if none.
  std::size_t lastDown(std::size_t to, std::int64_t depth) const {
    std::size_t i = to;
    std::int64_t d = before(to);  // after byte i - 1
    while (i > 0) {
      if (i % spanBytes == 0 || i == size()) {
        const std::size_t first = (i - 1) / spanBytes * spanBytes;
        const std::int64_t start = starts_[first / blockBytes];
        if (start + spans_[first / spanBytes].lowest > depth) {
          d = start;
          i = first;
          continue;
        }
      }
      if (i % blockBytes == 0 || i == size()) {
        const std::size_t b = (i - 1) / blockBytes;
        const depthChange<std::int64_t>& block = blocks_[b];
        if (starts_[b] + block.lowest > depth) {
          d = starts_[b];
          i = b * blockBytes;
          continue;
        }
      }
      if (i % chunkBytes == 0 || i == size()) {
        const std::size_t c = (i - 1) / chunkBytes;
        const depthChange<std::int8_t>& chunk = chunks_[c];
        const std::int64_t start = d - chunk.change;
        if (start + chunk.lowest > depth) {
          d = start;
          i = c * chunkBytes;
          continue;
        }
      }
      if (d <= depth) return i - 1;
      d -= change(i - 1);
      --i;
    }
    return std::string_view::npos;
  }

 private:
  int change(std::size_t i) const {
    return (text_[i] == '(') - (text_[i] == ')');
  }

  void scanBlock(std::size_t b) {
    const std::size_t from = b * blockBytes;
    const std::size_t to = std::min(from + blockBytes, text_.size());
    depthChange<std::int64_t> block;
    for (std::size_t c = from; c < to; c += chunkBytes) {
      int depth = 0;
      int lowest = 0;
      const std::size_t last = std::min(c + chunkBytes, to);
      for (std::size_t i = c; i < last; ++i) {
        depth += change(i);
        lowest = std::min(lowest, depth);
      }
      chunks_[c / chunkBytes] = {static_cast<std::int8_t>(depth),
                                 static_cast<std::int8_t>(lowest)};
      block.lowest = std::min(block.lowest, block.change + lowest);
      block.change += depth;
    }
    blocks_[b] = block;
  }

  std::string_view text_;
  std::vector<depthChange<std::int64_t>> spans_;
  std::vector<depthChange<std::int64_t>> blocks_;
  std::vector<depthChange<std::int8_t>> chunks_;
  std::vector<std::int64_t> starts_;
};

// Where the pieces of a text go: [from, to) byte ranges of one list at
// `depth` below the text's own, in text order.
struct plannedPiece {
  std::size_t from;
  std::size_t to;
  std::int64_t depth;
};

std::vector<plannedPiece> planPieces(const depthIndex& index,
                                     std::size_t target, std::size_t least) {
  std::vector<plannedPiece> planned;
  // The list being cut: where its group's ")" stands (or the text ends),
  // its depth, and where the piece being made starts; the lists holding
  // it wait on `outer`, each with where it goes on after the group.
  struct list {
    std::size_t end;
    std::int64_t depth;
    std::size_t start;
  };
  std::vector<list> outer;
  list at{index.firstDown(0, -1), 0, 0};
  auto emit = [&](std::size_t from, std::size_t to) {
    if (to > from && to - from >= least) {
      planned.push_back({from, to, at.depth});
    }
  };
  for (;;) {
    if (at.end - at.start <= target + target / 2) {
      emit(at.start, at.end);
      if (outer.empty()) return planned;
      at = outer.back();
      outer.pop_back();
      continue;
    }
    // The position about `target` bytes on, in this list or in one of its
    // groups.
    std::size_t t = at.start + target;
    std::size_t open;
    if (index.before(t) == at.depth) {
      // In the list's own text: cut after the next ",", or at the next
      // group.
      const std::size_t down = index.firstDown(t, at.depth - 1);
      std::size_t i = t;
      // No "(" or "," before the list ends: the rest is one piece.
      for (; i < down; ++i) {
        const char c = index.text()[i];
        if (c == ',' || c == '(') break;
      }
      if (i >= at.end) {
        emit(at.start, at.end);
        at.start = at.end;
        continue;
      }
      if (index.text()[i] == ',') {
        emit(at.start, i + 1);
        at.start = i + 1;
        continue;
      }
      open = i;
    } else {
      const std::size_t last = index.lastDown(t, at.depth);
      open = last == std::string_view::npos ? 0 : last + 1;
    }
    // The group starting at `open` holds `t`, or starts at it.
    const std::size_t close = index.firstDown(open, at.depth);
    if (close - open + 1 > target) {
      emit(at.start, open);
      list inner{std::min(close, at.end), at.depth + 1, open + 1};
      at.start = std::min(close + 1, at.end);
      outer.push_back(at);
      at = inner;
    } else if (open - at.start >= target / 2 && open > at.start) {
      emit(at.start, open);
      at.start = open;
    } else {
      const std::size_t after = std::min(close + 1, at.end);
      emit(at.start, after);
      at.start = after;
    }
  }
}


// Constructs a default position in each slot of `into` from `from` on to
// `to`, so that a list left part-filled by a failure can be destroyed.
void fillSlots(node* into, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) into->placeChild(i, node());
}

// The skeleton's own positions, made by its second pass before the pieces
// are built, and moved into their slots after: so that the pages of the
// lists are first written by the threads that build the pieces, not all by
// this one. `made` holds them meanwhile, at stable addresses.
struct skeletonPositions {
  struct pending {
    node* into;
    std::size_t index;
    node* made;
  };
  std::deque<node> made;
  std::vector<pending> later;

  // Moves every position made into its slot, the last made first, so
  // that a list is filled before the node holding it moves; never throws.
  void place() {
    for (auto p = later.rbegin(); p != later.rend(); ++p) {
      p->into->placeChild(p->index, std::move(*p->made));
    }
    later.clear();
    made.clear();
  }
};

// The skeleton's second pass: makes `top`'s list and the lists below it
// that no piece holds, each at its full size, and the skeleton's own
// positions (see skeletonPositions), and records where each piece's
// positions go. On a throw, every position made is placed and every slot
// left empty is filled.
void buildSkeleton(const tape& from, node& top, int level, player mover,
                   std::vector<piece>& pieces, skeletonPositions& own) {
  const tapeWord* cursor = from.start;
  const auto topCount = static_cast<std::uint32_t>(*cursor++);
  if (topCount == 0) return;
  top.makeChildSlots(topCount);
  // A list being made: the node that holds its slots, the address its
  // positions link to, the next slot and the positions still to come.
  struct frame {
    node* list;
    node* link;
    std::size_t index;
    std::uint32_t left;
  };
  std::vector<frame> stack;
  frame at{&top, &top, 0, topCount};
  std::size_t recorded = 0;  // pieces whose slots are known
  try {
    stack.reserve(from.depth);
    for (;;) {
      if (at.left == 0) {
        if (stack.empty()) return;
        at = stack.back();
        stack.pop_back();
        --level;
        continue;
      }
      const tapeWord word = *cursor++;
      const tapeWord count = word == groupMark ? *cursor++ : 0;
      if (word == groupMark && count < 0) {
        piece& part = pieces[static_cast<std::size_t>(-(count + 1))];
        part.into = at.list;
        part.link = at.link;
        part.index = at.index;
        ++recorded;
        at.index += part.count;
        at.left -= part.count;
        continue;
      }
      node& child = own.made.emplace_back();
      child.setLevel(level);
      child.setParent(at.link);
      child.setValue(word == groupMark ? startValue(level, mover) : word);
      // Where it will stand: an address only, not written until placed.
      node* const slot = at.list->getChildAt(0) + at.index;
      own.later.push_back({at.list, at.index, &child});
      ++at.index;
      --at.left;
      if (count <= 0) continue;
      child.makeChildSlots(static_cast<std::size_t>(count));
      stack.push_back(at);
      at = {&child, slot, 0, static_cast<std::uint32_t>(count)};
      ++level;
    }
  } catch (...) {
    // The lists first: some are held by positions still in `own`.
    stack.push_back(at);
    for (const frame& f : stack) {
      fillSlots(f.list, f.index, f.list->getChildCount());
    }
    for (std::size_t i = 0; i < recorded; ++i) {
      piece& part = pieces[i];
      fillSlots(part.into, part.index, part.index + part.count);
    }
    own.place();
    throw;
  }
}

// Builds one piece's positions into their slots, and lists of their own
// below them, then evaluates them and notes their extremes. On a throw,
// every slot of the piece left empty is filled.
void buildPiece(piece& part, player mover) {
  const tapeWord* cursor = part.read.start;
  const auto count = static_cast<std::uint32_t>(*cursor++);
  if (count == 0) return;
  std::size_t index = part.index;
  const std::size_t end = index + count;
  try {
    tapeReturner returner(cursor, part.read.size - 1);
    const std::unique_ptr<filling[]> stack(new filling[part.read.depth + 1]);
    node child;
    child.setLevel(part.level);
    child.setParent(part.link);
    while (index != end) {
      const tapeWord word = *cursor++;
      if (word != groupMark) {
        child.setValue(word);
        part.into->placeChild(index++, std::move(child));
        continue;
      }
      const auto inner = static_cast<std::uint32_t>(*cursor++);
      child.setValue(startValue(part.level, mover));
      node* const group = part.into->getChildAt(0) + index;
      part.into->placeChild(index++, std::move(child));
      if (inner == 0) continue;
      group->reserveChildren(inner);
      cursor = fillList(cursor, group, inner, part.level + 1, stack.get(),
                        returner, mover);
    }
  } catch (...) {
    fillSlots(part.into, index, end);
    throw;
  }
  int most = std::numeric_limits<int>::min();
  int least = std::numeric_limits<int>::max();
  node* const first = part.into->getChildAt(0) + part.index;
  for (node* child = first; child != first + count; ++child) {
    if (child->getChildCount() != 0) minmax(child, mover);
    most = std::max(most, child->getValue());
    least = std::min(least, child->getValue());
  }
  part.most = most;
  part.least = least;
}

// minmax over the skeleton, taking each piece's positions as evaluated.
void evaluateSkeleton(const tape& from, node& top, player mover,
                      const std::vector<piece>& pieces) {
  const tapeWord* cursor = from.start;
  const auto topCount = static_cast<std::uint32_t>(*cursor++);
  struct frame {
    node* position;
    std::size_t index;
    std::uint32_t left;
    int best;
    bool maximizing;
  };
  std::vector<frame> stack;
  stack.reserve(from.depth);
  frame at{&top, 0, topCount, top.getValue(),
           maximizes(top.getLevel(), mover)};
  auto take = [&at](int value) {
    if (at.maximizing ? at.best < value : at.best > value) at.best = value;
  };
  for (;;) {
    if (at.left == 0) {
      at.position->setValue(at.best);
      if (stack.empty()) return;
      const int value = at.best;
      at = stack.back();
      stack.pop_back();
      take(value);
      continue;
    }
    const tapeWord word = *cursor++;
    if (word != groupMark) {
      take(word);
      ++at.index;
      --at.left;
      continue;
    }
    const tapeWord count = *cursor++;
    if (count < 0) {
      const piece& part = pieces[static_cast<std::size_t>(-(count + 1))];
      if (part.count != 0) take(at.maximizing ? part.most : part.least);
      at.index += part.count;
      at.left -= part.count;
      continue;
    }
    node* const inner = at.position->getChildAt(0) + at.index;
    ++at.index;
    --at.left;
    if (count == 0) {
      take(inner->getValue());
      continue;
    }
    stack.push_back(at);
    at = {inner, 0, static_cast<std::uint32_t>(count), inner->getValue(),
          maximizes(inner->getLevel(), mover)};
  }
}


// Consecutive pieces read and built by one task: at least half of
// `target` bytes of text, their tapes in one buffer of their own, which
// goes back to the system as soon as they are built.
struct bundle {
  piece* from;
  piece* to;
  std::unique_ptr<tapeWord[]> tapes;

  // Gives the pages of the tapes back to the system at once, not when the
  // allocator would: every tape is read before any piece is built, and
  // the tree grows as they go. Then frees the buffer.
  void release() {
    if (from == to || !tapes) return;
    const piece& last = *(to - 1);
    const auto first = (reinterpret_cast<std::uintptr_t>(tapes.get()) +
                        4095) & ~std::uintptr_t{4095};
    const auto past = reinterpret_cast<std::uintptr_t>(last.read.start +
                                                       last.read.size) &
                      ~std::uintptr_t{4095};
    if (past > first) {
      ::madvise(reinterpret_cast<void*>(first), past - first, MADV_DONTNEED);
    }
    tapes.reset();
  }
};

std::vector<bundle> makeBundles(std::vector<piece>& pieces,
                                std::size_t target) {
  std::vector<bundle> bundles;
  std::size_t first = 0;
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    bytes += static_cast<std::size_t>(pieces[i].to - pieces[i].from);
    if (2 * bytes >= target || i + 1 == pieces.size()) {
      bundles.push_back({pieces.data() + first, pieces.data() + i + 1, {}});
      first = i + 1;
      bytes = 0;
    }
  }
  return bundles;
}

// Runs `work` on every bundle, in parallel on `pool`; rethrows the first
// exception.
template <class Work>
void forBundles(std::vector<bundle>& bundles, workerPool& pool, Work work) {
  taskGroup group(pool);
  for (bundle& b : bundles) {
    group.run([&b, &work] { work(b); });
  }
  group.wait();
}

// The split reading; false, with `root` untouched, when the plan finds
// nothing to split. Throws whatever goes wrong, `root` then part-built.
bool readSplit(node& root, std::string_view text, int level, player mover,
               workerPool& pool, std::size_t splitBytes,
               std::string_view& rest, std::size_t* split) {
  const std::size_t threads = static_cast<std::size_t>(pool.workers()) + 1;
  const depthIndex index(text, pool);
  const std::size_t target =
      std::max({text.size() / (16 * threads), splitBytes / 16, std::size_t{1}});
  const std::vector<plannedPiece> planned =
      planPieces(index, target, std::min<std::size_t>(target, 4096));
  if (planned.empty()) return false;

  std::vector<piece> pieces;
  pieces.reserve(planned.size());
  std::size_t covered = 0;
  for (const plannedPiece& cut : planned) {
    pieces.push_back({text.data() + cut.from, text.data() + cut.to,
                      level + static_cast<int>(cut.depth), {}});
    covered += cut.to - cut.from;
  }
  const char* const end = text.data() + text.size();
  const std::size_t mayOpen =
      static_cast<std::size_t>(maxDepth - std::clamp(level, 0, maxDepth));
  std::vector<bundle> bundles = makeBundles(pieces, target);
  forBundles(bundles, pool, [end, mayOpen](bundle& b) {
    // A piece takes no more words than its bytes and its first, as its
    // groups all close within it; only one at the end of the text may
    // leave groups open, one word more for each.
    std::size_t room = 0;
    for (piece* part = b.from; part != b.to; ++part) {
      room += 1 + static_cast<std::size_t>(part->to - part->from);
      if (part->to == end) room += mayOpen;
    }
    b.tapes.reset(new tapeWord[room]);
    tapeWord* into = b.tapes.get();
    for (piece* part = b.from; part != b.to; ++part) {
      part->read = readPiece(
          {part->from, static_cast<std::size_t>(part->to - part->from)},
          part->level, into);
      into += part->read.size;
      // Read to its end, and, unless the text ends with it, with every
      // group it opened closed.
      if (part->read.rest != part->to ||
          (!part->read.balanced && part->to != end)) {
        throw speculationMissed{};
      }
      part->count = static_cast<std::uint32_t>(part->read.start[0]);
    }
  });

  const tape skeleton = readSkeleton(
      text, level,
      skeletonText{&pieces, 1 + (text.size() - covered) +
                                std::min(mayOpen, text.size()) +
                                4 * pieces.size() + 4});
  std::size_t listed = skeleton.positions - 2 * pieces.size();
  for (const piece& part : pieces) listed += part.count;
  skeletonPositions own;
  {
    const listArena lists(listed * sizeof(node));
    buildSkeleton(skeleton, root, level, mover, pieces, own);
  }
  // The pieces' own lists, in one block, each bundle in a part of it.
  std::size_t pieceLists = 0;
  for (piece& part : pieces) {
    part.listsAt = pieceLists;
    pieceLists += (part.read.positions - part.count) * sizeof(node);
  }
  const listBlock block(pieceLists);
  try {
    forBundles(bundles, pool,
               [mover, &block, pieceLists, &pieces](bundle& b) {
                 const std::size_t at = b.from->listsAt;
                 const std::size_t past = b.to == pieces.data() + pieces.size()
                                              ? pieceLists
                                              : b.to->listsAt;
                 piece* part = b.from;
                 bool building = false;  // buildPiece fills its own slots
                 try {
                   const listArena lists(block, at, past - at);
                   for (; part != b.to; ++part) {
                     building = true;
                     buildPiece(*part, mover);
                     building = false;
                   }
                   b.release();
                 } catch (...) {
                   if (building) ++part;
                   for (; part != b.to; ++part) {
                     fillSlots(part->into, part->index,
                               part->index + part->count);
                   }
                   throw;
                 }
               });
  } catch (...) {
    own.place();
    throw;
  }
  own.place();
  evaluateSkeleton(skeleton, root, mover, pieces);
  rest = text.substr(static_cast<std::size_t>(skeleton.rest - text.data()));
  if (split != nullptr) *split = pieces.size();
  return true;
}

}  // namespace

std::pair<node, std::string_view> makeTree(std::string_view text, node parent,
                                           int level, player root) {
  const tape read = readWholeText(text, level);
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

std::string_view evaluateTree(node& root, std::string_view text, int level,
                              player mover, workerPool* pool,
                              std::size_t splitBytes, std::size_t* pieces) {
  if (pieces != nullptr) *pieces = 0;
  if (pool != nullptr && pool->workers() != 0 && text.size() >= splitBytes &&
      root.getChildCount() == 0) {
    const int rootLevel = root.getLevel();
    const int rootValue = root.getValue();
    node* const rootParent = root.getParent();
    try {
      std::string_view rest;
      if (readSplit(root, text, level, mover, *pool, splitBytes, rest,
                    pieces)) {
        return rest;
      }
    } catch (...) {
      // Read again on this thread alone, for the sequential reading's own
      // result or error.
      node fresh;
      fresh.setLevel(rootLevel);
      fresh.setValue(rootValue);
      fresh.setParent(rootParent);
      root = std::move(fresh);
    }
  }
  auto made = makeTree(text, std::move(root), level, mover);
  root = std::move(made.first);
  linkChildren(&root);
  minmax(&root, mover);
  return made.second;
}
