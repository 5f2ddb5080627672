// The first pass of reading a tree text, and what it leaves for the second:
// the tape, a list of 32-bit words that holds the positions of the text in
// the order of the tree's lists, checked and with every leaf converted.
// tree_reader.cpp builds a tree from a tape; split_reader.cpp reads pieces
// of a text to tapes of their own on several threads. Internal to the
// reading layer: reading/reading.h is its face.
#ifndef TARVOK_READING_TAPE_H_
#define TARVOK_READING_TAPE_H_

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "tree/tree.h"

namespace readingDetail {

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

// The parts of a text that the split reader (split_reader.cpp) has read on
// their own: each a run of the positions of one list, `count` of them, from
// `from` to `to`, read as a tape of its own. The first pass over the rest of
// the text steps over each, taking its count and the digit run pending at
// its end.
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

// Thrown by readSkeleton when a piece starts where a digit run or a "-"
// was pending after all: the pieces were planned on a wrong guess.
struct speculationMissed {};

// How readSkeleton reads a text around its pieces, already read: `pieces`
// in text order, and a bound on the words the skeleton's tape takes.
struct skeletonText {
  static constexpr bool split = true;
  static constexpr bool keepsEnd = false;
  std::vector<piece>* pieces;
  std::size_t capacity;  // a bound on the words it writes
};

// readWholeText(), readPiece(), readSkeleton()
//
// The first pass over `text`, whose positions are on `level`: the tape of
// what it holds. A digit run becomes a leaf once a "," or ")" completes
// it; a group counts as a child as soon as it opens, since the end of the
// text closes it too. Digits standing before a group wait, with their
// sign, until the group closes, and join the digits after it. The text's
// shape is checked in full before any leaf is rejected, so that groups
// nested too deep (nestingTooDeep), or too many children
// (std::length_error), are reported first wherever they stand; then a leaf
// out of range throws std::out_of_range, with the message makeTree gives.
//
// readWholeText reads a whole text into a tape of its own. readPiece reads
// one piece into the room at `into`, and keeps the digit run pending where
// the text ends. readSkeleton reads what the pieces leave: at the start of
// each piece it requires that no digit run and no "-" be pending (else it
// throws speculationMissed), writes the piece's mark (groupMark, then
// minus one less its index) for the piece's positions, adds them to the
// group's count, and goes on at the piece's end with the digit run pending
// there. Each is one out-of-line instance of the same loop.
tape readWholeText(std::string_view text, int level);
tape readPiece(std::string_view text, int level, tapeWord* into);
tape readSkeleton(std::string_view text, int level, skeletonText how);

// buildTree()
//
// The second pass of makeTree: appends the positions on `from` to
// `parent`, at `level`, with `root` moving at level 0, their lists cut
// from one arena when there are many of them, from the heap otherwise.
// Throws std::bad_alloc.
void buildTree(const tape& from, node& parent, int level, player root);

// Hands the pages of a large tape back to the system as the second pass
// leaves them behind, so that the tape and the tree it becomes never take
// their full room at once: a huge page at a time.
class tapeReturner {
 public:
  tapeReturner(const tapeWord* start, std::size_t words)
      : from(reinterpret_cast<std::uintptr_t>(start)),
        next(words * sizeof(tapeWord) >= 8 * page ? from + page
                                                  : ~std::uintptr_t{0}) {}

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

}  // namespace readingDetail

#endif  // TARVOK_READING_TAPE_H_
