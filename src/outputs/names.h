// Names for positions, as textbooks letter the positions of a figure: A,
// B, ..., Z, then AA, AB, ... as spreadsheet columns go, in breadth-first
// order from the root, A, the positions a search prunes included.
#ifndef TARVOK_OUTPUTS_NAMES_H_
#define TARVOK_OUTPUTS_NAMES_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tree/tree.h"

// The longest name, that of the largest 64-bit number, in letters.
constexpr std::size_t longestName = 14;

// putName()
//
// Writes the name of the position numbered `number` in breadth-first
// order, counting from 0 for the root's "A", at `at`, and returns its end:
// 25 is "Z", 26 "AA", 701 "ZZ", 702 "AAA". Writes at most longestName
// bytes.
char* putName(char* at, std::uint64_t number);

// Numbers the positions of one tree in breadth-first order as a walk in
// text order meets them: the positions on one level come in the same order
// in both, so each level's count so far, after the levels above it, is
// the number of the next position met there. Each position must be met
// once, by take() or as part of a subtree given to pass(); since each
// level is counted on its own, a walk that names only the positions down
// to some level need meet only those.
class breadthFirstNumbers {
 public:
  // Counts the positions on each level of the tree at `root`: one walk
  // over the whole tree, and memory of two numbers a level.
  explicit breadthFirstNumbers(node& root);

  // The number of the next position met `depth` levels below the root.
  std::uint64_t next(int depth) const {
    return next_[static_cast<std::size_t>(depth)];
  }
  // next(depth), and counts that position as met.
  std::uint64_t take(int depth) {
    return next_[static_cast<std::size_t>(depth)]++;
  }
  // Counts every position of the subtree at `position`, `depth` levels
  // below the root, as met. Linear in the subtree.
  void pass(node& position, int depth);

 private:
  // For each level, the number of the next position met on it.
  std::vector<std::uint64_t> next_;
  std::vector<std::pair<node*, std::size_t>> open_;  // pass's walk
};

#endif  // TARVOK_OUTPUTS_NAMES_H_
