// The identifiers of the graph's nodes (see dot.h): each node's position
// in depth-first order, in decimal, counted on one at a time as the graph
// is written.
#ifndef TARVOK_OUTPUTS_DOT_IDENTIFIER_H_
#define TARVOK_OUTPUTS_DOT_IDENTIFIER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "outputs/block_writer.h"

namespace graphDetail {

// A node identifier with its decimal digits, made once and copied into
// every statement that names it: a node's own and the edges from it. The
// digits are kept, and counted on, in whole words of 8 bytes: a word read
// just after a narrower write into it makes the processor wait for the
// write, and that wait, once a position, cost more than the rest of its
// statements.
struct identifier {
  explicit identifier(std::uint64_t number = 0) : value(number) {
    char text[sizeof words + blockWriter::maxDigits] = {};
    size = static_cast<std::size_t>(putDecimal(text, number) - text);
    std::memcpy(words, text, sizeof words);
  }

  // Counts on to the next identifier: the last digit goes up by one, or on
  // a carry, the digits are made afresh. REQUIRES: value is below the
  // largest 64-bit number.
  void advance() {
    ++value;
    const std::size_t last = size - 1;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    const unsigned shift = 8 * (7 - last % 8);
#else
    const unsigned shift = 8 * (last % 8);
#endif
    std::uint64_t& word = words[last / 8];
    if ((word >> shift & 0xff) == '9') {
      *this = identifier(value);
      return;
    }
    word += std::uint64_t{1} << shift;
  }

  // Copies the digits to `at`, in reserved room, with the bytes after them
  // in their last word: up to 7 bytes past the end it returns.
  char* put(char* at) const {
    for (std::size_t i = 0; 8 * i < size; ++i) {
      std::memcpy(at + 8 * i, &words[i], 8);
    }
    return at + size;
  }

  std::uint64_t value;
  std::size_t size;
  std::uint64_t words[3];  // room for the 20 digits of any 64-bit id
};

}  // namespace graphDetail

#endif  // TARVOK_OUTPUTS_DOT_IDENTIFIER_H_
