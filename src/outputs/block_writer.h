// Output gathered in blocks: the written forms of a tree (JSON, the report,
// the drawing, the graph) can run to millions of small pieces, and each
// piece costs a copy into a block here, not a stream operation.
#ifndef TARVOK_OUTPUTS_BLOCK_WRITER_H_
#define TARVOK_OUTPUTS_BLOCK_WRITER_H_

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string_view>
#include <type_traits>

// Collects what is written into a 64 KiB block and hands the stream one
// block at a time, and the rest on flush() or destruction. A failed write
// shows in the stream's state, as with the stream itself; a stream that
// throws on failure throws out of the writes and flush(), but never out of
// the destructor.
class blockWriter {
 public:
  static constexpr std::size_t blockSize = std::size_t{1} << 16;
  static constexpr std::size_t maxDigits = 21;  // a sign and 20 digits

  explicit blockWriter(std::ostream& out) : out_(out) {}
  blockWriter(const blockWriter&) = delete;
  blockWriter& operator=(const blockWriter&) = delete;
  // A stream set to throw (exceptions()) may throw from the last write: a
  // destructor must not, and the failure shows in the stream's state.
  ~blockWriter() {
    try {
      flush();
    } catch (...) {
    }
  }

  blockWriter& operator<<(std::string_view text) {
    if (text.size() > sizeof block_ - used_) {
      flush();
      if (text.size() > sizeof block_) {
        out_.write(text.data(), static_cast<std::streamsize>(text.size()));
        return *this;
      }
    }
    text.copy(block_ + used_, text.size());
    used_ += text.size();
    return *this;
  }
  blockWriter& operator<<(char c) { return *this << std::string_view(&c, 1); }
  blockWriter& operator<<(std::int64_t number) { return decimal(number); }
  blockWriter& operator<<(int number);
  blockWriter& operator<<(std::uint64_t number);
  // A count. std::size_t is std::uint64_t where it is 64 bits, and a type
  // of its own where it is 32 (the WebAssembly build), which this takes.
  template <class Count,
            class = std::enable_if_t<std::is_same_v<Count, std::size_t> &&
                                     !std::is_same_v<Count, std::uint64_t>>>
  blockWriter& operator<<(Count number) {
    return *this << static_cast<std::uint64_t>(number);
  }

  // Room for `size` bytes at the end of the block, to be filled through
  // the pointer returned and handed back with commit(end), `end` just past
  // the last byte written; the faster way for short pieces of known bound.
  // REQUIRES: `size` is at most blockSize.
  char* reserve(std::size_t size) {
    if (sizeof block_ - used_ < size) flush();
    return block_ + used_;
  }
  void commit(char* end) { used_ = static_cast<std::size_t>(end - block_); }

  void flush() {
    out_.write(block_, static_cast<std::streamsize>(used_));
    used_ = 0;
  }

 private:
  template <class Number>
  blockWriter& decimal(Number number) {
    if (sizeof block_ - used_ < maxDigits) flush();
    used_ = static_cast<std::size_t>(
        std::to_chars(block_ + used_, block_ + sizeof block_, number).ptr -
        block_);
    return *this;
  }

  std::ostream& out_;
  char block_[blockSize];
  std::size_t used_ = 0;
};

// For filling the room blockWriter::reserve gives: each writes its piece
// at `at` and returns the end of it.
inline char* putText(char* at, std::string_view piece) {
  std::memcpy(at, piece.data(), piece.size());
  return at + piece.size();
}
template <std::size_t size>
char* putText(char* at, const char (&piece)[size]) {
  std::memcpy(at, piece, size - 1);  // a literal's size is known here
  return at + size - 1;
}
// Writes `number` in decimal, in up to maxDigits bytes of reserved room.
template <class Number>
char* putDecimal(char* at, Number number) {
  return std::to_chars(at, at + blockWriter::maxDigits, number).ptr;
}

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__

// Decimal digits made in a register, for the numbers a picture writes one
// or more a line: node values, which in a tree of random values have
// random lengths and signs, and identifiers. std::to_chars branches on the
// length digit by digit, which the processor guesses wrong on random
// values; here the digits come from a table of digit pairs, the length
// from comparisons, and they go out in one store of 8 bytes.
namespace registerDigits {

inline constexpr char pairs[] =
    "0001020304050607080910111213141516171819"
    "2021222324252627282930313233343536373839"
    "4041424344454647484950515253545556575859"
    "6061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Digit pair `n` < 100, its first digit in the low byte.
inline std::uint64_t pair(std::uint32_t n) {
  std::uint16_t digits;
  std::memcpy(&digits, pairs + 2 * n, 2);
  return digits;
}

// The eight digits of `n` < 100000000, leading zeros included, in text
// order from the low byte up.
inline std::uint64_t eight(std::uint32_t n) {
  const std::uint32_t high = n / 10000;
  const std::uint32_t low = n % 10000;
  return pair(high / 100) | pair(high % 100) << 16 | pair(low / 100) << 32 |
         pair(low % 100) << 48;
}

// How many digits `n` has: from its bit length, log10(2) being close to
// 1233 / 4096, a guess that is exact or one too many, and one comparison.
inline int length(std::uint32_t n) {
  static constexpr std::uint32_t powers[] = {
      0,      10,      100,      1000,      10000,
      100000, 1000000, 10000000, 100000000, 1000000000};
  const int bits = 32 - __builtin_clz(n | 1);
  const int guess = (bits * 1233) >> 12;
  return guess + 1 - (n < powers[guess]);
}

// Writes the last `digits` <= 8 of `eightDigits`: 8 bytes, the extra ones
// in the room after them.
inline char* putLast(char* at, std::uint64_t eightDigits, int digits) {
  const std::uint64_t shown = eightDigits >> (8 * (8 - digits));
  std::memcpy(at, &shown, 8);
  return at + digits;
}

}  // namespace registerDigits

// putDecimal for a 32-bit value. Writes up to 11 bytes, some past the end
// it returns, in reserved room.
inline char* putDecimal(char* at, int number) {
  namespace digits = registerDigits;
  const bool negative = number < 0;
  const std::uint32_t magnitude = negative
                                      ? 0u - static_cast<std::uint32_t>(number)
                                      : static_cast<std::uint32_t>(number);
  const std::uint64_t last8 = digits::eight(magnitude % 100000000);
  const int length = digits::length(magnitude);
  *at = '-';
  at += negative;
  if (length <= 8) return digits::putLast(at, last8, length);
  // One or both of the first two digits, then the eight.
  const int first = length - 8;
  const auto head = static_cast<std::uint16_t>(
      digits::pair(magnitude / 100000000) >> (8 * (2 - first)));
  std::memcpy(at, &head, 2);
  std::memcpy(at + first, &last8, 8);
  return at + length;
}

// putDecimal for a count or an identifier: in registers below 100000000,
// which in a tree of a few hundred megabytes every identifier is. Writes
// up to maxDigits bytes, some past the end it returns, in reserved room.
inline char* putDecimal(char* at, std::uint64_t number) {
  if (number < 100000000) {
    namespace digits = registerDigits;
    const auto small = static_cast<std::uint32_t>(number);
    return digits::putLast(at, digits::eight(small), digits::length(small));
  }
  return std::to_chars(at, at + blockWriter::maxDigits, number).ptr;
}

#endif

// The numbers most written, node values, counts and moves, take the
// digits made in registers where there are such (putDecimal above): a
// JSON record of a small tree is mostly such numbers.
inline blockWriter& blockWriter::operator<<(int number) {
  char* at = reserve(maxDigits);
  commit(putDecimal(at, number));
  return *this;
}
inline blockWriter& blockWriter::operator<<(std::uint64_t number) {
  char* at = reserve(maxDigits);
  commit(putDecimal(at, number));
  return *this;
}

#endif  // TARVOK_OUTPUTS_BLOCK_WRITER_H_
