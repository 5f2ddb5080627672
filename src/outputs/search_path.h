// The path of the position a searchTree visitor is on: the moves from the
// root to it, joined by a separator (searchPath<'.'> gives "2.1",
// searchPath<',', ' '> "2, 1"). It is kept per level,
// so that entering a position rewrites only the last move, and the path of
// any open position above it stays at hand for its leave line.
#ifndef TARVOK_OUTPUTS_SEARCH_PATH_H_
#define TARVOK_OUTPUTS_SEARCH_PATH_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/search.h"
#include "outputs/block_writer.h"

// The separator is a template argument, so that each visitor's appends
// compile to what a literal in its own code would.
template <char... separator>
class searchPath {
 public:

  // Makes the path that of the position `step` enters: its parent's path
  // and one more move. The root's path is empty.
  void extend(const searchStep& step) {
    if (step.depth == 0) return;
    const auto level = static_cast<std::size_t>(step.depth);
    if (level >= end_.size()) end_.resize(2 * level);
    text_.resize(end_[level - 1]);
    if (level > 1) {
      if constexpr (sizeof...(separator) == 1) {
        text_.push_back(separator...);
      } else {
        static constexpr char joint[] = {separator...};
        text_.append(joint, sizeof joint);
      }
    }
    char digits[blockWriter::maxDigits];
    text_.append(digits,
                 static_cast<std::size_t>(
                     putDecimal(digits, std::uint64_t{step.move}) - digits));
    end_[level] = text_.size();
  }

  // The path of the open position `depth` levels down.
  std::string_view at(int depth) const {
    return {text_.data(), end_[static_cast<std::size_t>(depth)]};
  }

 private:
  std::string text_;  // the path of the position last entered
  // Where the path of the position on each level ends in text_.
  std::vector<std::size_t> end_ = std::vector<std::size_t>(64);
};

#endif  // TARVOK_OUTPUTS_SEARCH_PATH_H_
