// The order in which a search takes a position's children: as written, best
// or worst first for the player to move there, or shuffled from a seed.
// orderChildren is the one place that decides it, for every search and for
// the notation written in that order, so that all of them agree.
#ifndef TARVOK_SEARCH_ORDERING_H_
#define TARVOK_SEARCH_ORDERING_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tree/tree.h"

enum class moveOrder : unsigned char {
  asWritten,  // list order
  best,       // best first for the mover, by minimax value
  worst,      // worst first for the mover
  shuffle     // a shuffle drawn from the seed and the position's place
};

// The key a shuffle draws a position's order from: the root's is the seed,
// and each child's is fixed by its parent's and its number as written
// (childOrderKey). So a position's order is the same whichever search
// visits it, how often and in what order, on every machine and build.
constexpr std::uint64_t rootOrderKey(std::uint64_t seed) { return seed; }
inline std::uint64_t childOrderKey(std::uint64_t parentKey,
                                   std::size_t index) {
  return seededRandom(parentKey ^ (0xd1b54a32d192ed03u * (index + 1))).next();
}

// orderChildren()
//
// Appends to `out` the indices, as written (from 0), of the children of
// `position` in the order `order` takes them. `maximizing` says whether the
// mover there maximizes. best sorts by the children's values (minmax must
// have run), largest first for a maximizing mover, smallest first for a
// minimizing one; worst the other way round; both keep ties in written
// order. shuffle is a Fisher-Yates shuffle of the written order by
// seededRandom(key): for i from the last index down to 1, swaps i with
// below(i + 1). asWritten appends 0, 1, 2 and so on. Linear in the children
// but for best and worst, n log n.
void orderChildren(node& position, bool maximizing, moveOrder order,
                   std::uint64_t key, std::vector<std::uint32_t>& out);

#endif  // TARVOK_SEARCH_ORDERING_H_
