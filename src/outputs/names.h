// Names for positions, as textbooks letter the positions of a figure: A,
// B, ..., Z, then AA, AB, ... as spreadsheet columns go, in breadth-first
// order from the root, A, the positions a search prunes included.
#ifndef TARVOK_OUTPUTS_NAMES_H_
#define TARVOK_OUTPUTS_NAMES_H_

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "search/search.h"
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
//
// A walk that meets the positions in another order (a search under
// --order, or one that meets a position more than once) asks for them by
// position instead: made with `byPosition`, take(position, depth) and
// next(position, depth) give the position's own number as written,
// whenever and however often it is met, and pass() counts nothing. The
// same calls, made in text order on one made without it, give the same
// numbers, so an output makes them the same way either way.
class breadthFirstNumbers {
 public:
  // Counts the positions on each level of the tree at `root`: one walk
  // over the whole tree, and memory of two numbers a level. With
  // `byPosition`, a second walk numbers the positions as written and keeps
  // two words for each position with children, sorted.
  explicit breadthFirstNumbers(node& root, bool byPosition = false);

  // The number of the next position met `depth` levels below the root.
  std::uint64_t next(int depth) const {
    return next_[static_cast<std::size_t>(depth)];
  }
  // next(depth), and counts that position as met.
  std::uint64_t take(int depth) {
    return next_[static_cast<std::size_t>(depth)]++;
  }
  // The number of `position`, met `depth` levels below the root: its own
  // with byPosition, else next(depth) and take(depth).
  std::uint64_t next(const node& position, int depth) const {
    return byPosition_ ? numberOf(position) : next(depth);
  }
  std::uint64_t take(const node& position, int depth) {
    return byPosition_ ? numberOf(position) : take(depth);
  }
  // Counts every position of the subtree at `position`, `depth` levels
  // below the root, as met; nothing with byPosition. Linear in the
  // subtree.
  void pass(node& position, int depth) {
    if (!byPosition_) count(position, depth);
  }

  bool byPosition() const { return byPosition_; }
  // The breadth-first number as written of `position`, a position of the
  // tree. REQUIRES: byPosition(). Logarithmic in the positions with
  // children.
  std::uint64_t numberOf(const node& position) const;

 private:
  void count(node& position, int depth);

  // For each level, the number of the next position met on it.
  std::vector<std::uint64_t> next_;
  std::vector<std::pair<node*, std::size_t>> open_;  // count's walk
  // With byPosition: the root, and for each position with children the
  // address of its first child, whose siblings follow it in memory, and
  // that child's number, sorted by address.
  bool byPosition_ = false;
  const node* root_ = nullptr;
  struct childList {
    std::uintptr_t first;
    std::uint64_t number;
  };
  std::vector<childList> lists_;
};

// Whether the outputs of a search under `rules` name its positions by
// position (breadthFirstNumbers' byPosition): when it takes the children in
// another order than as written, or when `algorithm`, another search than
// alpha-beta's own, may meet a position again (a pass, a re-search).
inline bool namesByPosition(const searchRules& rules,
                            const algorithmRules* algorithm = nullptr) {
  return rules.order != moveOrder::asWritten ||
         (algorithm != nullptr &&
          algorithm->algorithm != searchAlgorithm::alphabeta);
}

#endif  // TARVOK_OUTPUTS_NAMES_H_
