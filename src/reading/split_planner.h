// How the split reader cuts a text into pieces that threads read on their
// own: runs of the positions of one list, cut only after ",", before "(" or
// after ")". Internal to the reading layer (see split_reader.cpp).
#ifndef TARVOK_READING_SPLIT_PLANNER_H_
#define TARVOK_READING_SPLIT_PLANNER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "threads/threads.h"

namespace readingDetail {

// Where the pieces of a text go: [from, to) byte ranges of one list at
// `depth` below the text's own, in text order.
struct plannedPiece {
  std::size_t from;
  std::size_t to;
  std::int64_t depth;
};

// planPieces()
//
// The pieces of `text`, in text order: runs of about `target` bytes, none
// shorter than `least`. A group larger than `target` is not put in a
// piece: its own list is cut the same way, and it stays in the skeleton,
// the part of the tree that no piece holds. Finds the groups with an index
// of how the nesting changes across each block of the text, made on every
// thread of `pool`. Empty when there is nothing to cut.
std::vector<plannedPiece> planPieces(std::string_view text, workerPool& pool,
                                     std::size_t target, std::size_t least);

}  // namespace readingDetail

#endif  // TARVOK_READING_SPLIT_PLANNER_H_
