// The bytes of the tree notation: what each byte does, and the digit runs
// that make up most of a tree text, read eight bytes at a time; and the
// messages for a text past the notation's limits. Shared by the reader's
// pass over a text and by strict reading, so that they cannot disagree
// about a byte or word a message differently. Internal to the reading
// layer.
#ifndef TARVOK_READING_NOTATION_H_
#define TARVOK_READING_NOTATION_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "tree/tree.h"

namespace notation {

// The largest value a leaf may have; runs beyond it saturate one above.
inline constexpr std::uint64_t largestLeaf = std::numeric_limits<int>::max();

// What a byte does in the tree notation, for every reading of a text.
enum class role : unsigned char { skip, digit, minus, comma, close, open };

constexpr std::array<role, 256> makeRoles() {
  std::array<role, 256> table{};
  for (unsigned char c = '0'; c <= '9'; ++c) table[c] = role::digit;
  table['-'] = role::minus;
  table[','] = role::comma;
  table[')'] = role::close;
  table['('] = role::open;
  return table;
}
inline constexpr std::array<role, 256> roles = makeRoles();

inline role roleOf(char c) { return roles[static_cast<unsigned char>(c)]; }

inline bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Digit runs make up most of a tree text, so the reader takes them eight
// bytes at a time where eight remain: `leadingDigits` finds how many of the
// bytes are digits, `digitsValue` converts them.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "loadEight puts the first byte lowest");

constexpr std::uint64_t eachByte(unsigned char b) {
  return 0x0101010101010101u * b;
}

inline std::uint64_t loadEight(const char* p) {
  std::uint64_t bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  return bytes;
}

// How many of the eight bytes, first byte first, are digits before the
// first one that is not (0 to 8). A byte is a digit when, less '0', it is
// at most 9: its high nibble is clear, and stays clear once 6 is added.
// Adding 6 carries out of a byte only where the high nibble is already
// set, so a carry can only spoil bytes after the first non-digit.
inline int leadingDigits(std::uint64_t bytes) {
  const std::uint64_t t = bytes ^ eachByte('0');
  const std::uint64_t notDigit = (t | (t + eachByte(6))) & eachByte(0xf0);
  return notDigit == 0 ? 8 : __builtin_ctzll(notDigit) / 8;
}

// The value of the first `count` (1 to 8) bytes, all digits. Shifting the
// rest out leaves zero bytes, which read as leading zeros; then the digits
// are paired into 2-digit, 4-digit and 8-digit values by multiplication.
inline std::uint64_t digitsValue(std::uint64_t bytes, int count) {
  std::uint64_t v = (bytes & eachByte(0x0f)) << (8 * (8 - count));
  v = (v * (1 + (10 << 8))) >> 8 & 0x00ff00ff00ff00ffu;
  v = (v * (1 + (100 << 16))) >> 16 & 0x0000ffff0000ffffu;
  return (v * (1 + (10000ull << 32))) >> 32;
}

// Where the run of digits starting at `p` ends, eight bytes at a time.
inline const char* skipDigits(const char* p, const char* end) {
  while (end - p >= 8) {
    const int count = leadingDigits(loadEight(p));
    p += count;
    if (count < 8) return p;
  }
  while (p != end && isDigit(*p)) ++p;
  return p;
}

inline constexpr std::uint64_t powersOfTen[] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Reads the digits from `p` on into `number`, which saturates at
// largestLeaf + 1; returns where they end. Inlined into the reader's loop,
// where a call for every leaf cost more than its digits. A run that starts
// afresh (`number` 0) and has sixteen bytes ahead, nearly every run, is
// read from two loads without a loop: up to 15 digits cannot overflow.
[[gnu::always_inline]] inline const char* readDigits(const char* p,
                                                     const char* end,
                                                     std::uint64_t& number) {
  if (number == 0 && end - p >= 16) {
    const std::uint64_t low = loadEight(p);
    const int lowCount = leadingDigits(low);
    if (lowCount < 8) {
      if (lowCount != 0) number = digitsValue(low, lowCount);
      return p + lowCount;
    }
    const std::uint64_t high = loadEight(p + 8);
    const int highCount = leadingDigits(high);
    std::uint64_t value = digitsValue(low, 8);
    if (highCount < 8) {
      if (highCount != 0) {
        value = value * powersOfTen[highCount] + digitsValue(high, highCount);
      }
      number = std::min(value, largestLeaf + 1);
      return p + 8 + highCount;
    }
    number = std::min(value * powersOfTen[8] + digitsValue(high, 8),
                      largestLeaf + 1);
    p += 16;
  }
  while (end - p >= 8) {
    const std::uint64_t bytes = loadEight(p);
    const int count = leadingDigits(bytes);
    if (count == 0) return p;
    number = std::min(number * powersOfTen[count] + digitsValue(bytes, count),
                      largestLeaf + 1);
    p += count;
    if (count < 8) return p;
  }
  for (; p != end && isDigit(*p); ++p) {
    number = std::min(number * 10 + static_cast<unsigned>(*p - '0'),
                      largestLeaf + 1);
  }
  return p;
}

// Messages show at most this many digits of a leaf's digit run.
inline constexpr std::size_t shownDigits = 24;

// A leaf as a message shows it: "-" when `negative`, the first shownDigits
// of `digits`, and for a run of more than shownDigits digits in all
// (`count` of them) "... (N digits)" after them.
inline std::string shownLeaf(bool negative, std::string_view digits,
                             std::size_t count) {
  std::string out = negative ? "-" : "";
  out += digits.substr(0, shownDigits);
  if (count > shownDigits) {
    out += "... (" + std::to_string(count) + " digits)";
  }
  return out;
}

// The message for a leaf beyond the notation's range, the leaf as
// shownLeaf shows it.
inline std::string outOfRangeMessage(std::string_view leaf) {
  return "leaf " + std::string(leaf) +
         " is out of range: leaves run from -2147483647 to 2147483647";
}

// The message for groups nested deeper than maxDepth.
inline std::string tooDeepMessage() {
  return "groups nest deeper than " + std::to_string(maxDepth) +
         " levels, the most a tree may have";
}

}  // namespace notation

#endif  // TARVOK_READING_NOTATION_H_
