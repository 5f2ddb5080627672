// Strict reading's check: findStrictProblem, declared in strict.h. One
// pass that keeps only what stands before the current byte and how deep the
// groups are; everything a message needs (the line, the column, the "("
// left open) is worked out afresh once a problem is found, in
// diagnostics.cpp.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "reading/named_characters.h"
#include "reading/notation.h"
#include "reading/strict.h"

namespace {

using notation::skipDigits;
using readingDetail::codePoint;
using readingDetail::namedAt;
using readingDetail::shown;

// What a byte may be in the plain form; only these four bytes are white.
enum class kind : unsigned char {
  other,
  white,
  digit,
  minus,
  comma,
  open,
  close
};

constexpr std::array<kind, 256> makeKinds() {
  std::array<kind, 256> table{};
  for (unsigned char c = '0'; c <= '9'; ++c) table[c] = kind::digit;
  table[' '] = table['\t'] = table['\r'] = table['\n'] = kind::white;
  table['-'] = kind::minus;
  table[','] = kind::comma;
  table['('] = kind::open;
  table[')'] = kind::close;
  return table;
}
constexpr std::array<kind, 256> kinds = makeKinds();

kind kindOf(char c) { return kinds[static_cast<unsigned char>(c)]; }

// Whether a leaf may start at `c`: one test, not one for each of digit and
// "-", which would branch on every leaf's sign.
bool startsLeaf(char c) {
  static_assert(static_cast<int>(kind::minus) ==
                static_cast<int>(kind::digit) + 1);
  return static_cast<unsigned>(kindOf(c)) - static_cast<unsigned>(kind::digit) <
         2;
}
// "found ..." for the byte at `p` in the text that begins at `begin`: the
// end of the text, a named character with what was probably meant, or the
// byte itself.
std::string found(const char* p, const char* end, const char* begin) {
  if (p == end) return "found the end of the text";
  if (const auto [named, length] = namedAt(p, end); named != nullptr) {
    if (named->code == 0xFEFF && p == begin) {
      return "found a UTF-8 byte-order mark (U+FEFF); save the text without "
             "it";
    }
    return "found " + codePoint(named->code) + " " + named->name +
           "; did you mean " + named->meant + "?";
  }
  const std::string plain = "found '" + shown(*p) + "'";
  const auto digitAt = [&](const char* q) {
    return q >= begin && q < end && notation::isDigit(*q);
  };
  switch (*p) {
    case '[':
    case '{':
      return plain + "; did you mean '('?";
    case ']':
    case '}':
      return plain + "; did you mean ')'?";
    case '.':
      if (digitAt(p - 1) || digitAt(p + 1)) {
        return plain + "; leaves are whole numbers";
      }
      break;
    case 'e':
    case 'E':
      if (digitAt(p - 1) &&
          (digitAt(p + 1) ||
           (p + 1 != end && (p[1] == '-' || p[1] == '+') && digitAt(p + 2)))) {
        return plain + "; leaves are whole numbers, written without an exponent";
      }
      break;
    default:
      break;
  }
  return plain;
}

// The leaf [from, to) as written, for "after the leaf ...".
std::string writtenLeaf(const char* from, const char* to) {
  const bool negative = *from == '-';
  const std::string_view digits(from + negative, to - from - negative);
  return notation::shownLeaf(negative, digits, digits.size());
}

// The leaf [from, to) as the out-of-range message names it: leading zeros
// dropped, as the reader drops them.
std::string rangeLeaf(const char* from, const char* to) {
  const bool negative = *from == '-';
  std::string_view digits(from + negative, to - from - negative);
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  return notation::shownLeaf(negative, digits, digits.size());
}

// Whether the digits [from, to) are above the largest leaf, 2147483647.
bool beyondLargestLeaf(const char* from, const char* to) {
  while (from != to && *from == '0') ++from;
  constexpr std::string_view largest = "2147483647";
  const auto count = static_cast<std::size_t>(to - from);
  return count > largest.size() || (count == largest.size() &&
                                    largest.compare(0, count, from, count) < 0);
}

// Where the leaf at `p` (at its "-" or first digit) ends, found without a
// branch that depends on its digits: the byte-at-a-time way guesses wrong
// about a leaf's sign and length at nearly every leaf, and leaves are most
// of a text. Null where this cannot tell: fewer than `reach` bytes left, a
// "-" without a digit, or a leaf that may be out of range (ten digits above
// the largest leaf, or more than ten, leading zeros and all); the caller
// reads those the slow way.
const char* quickLeafEnd(const char* p, const char* end) {
  using notation::eachByte;
  using notation::loadEight;
  // The most read: a sign, sixteen digits.
  constexpr std::ptrdiff_t reach = 17;
  if (end - p < reach) return nullptr;
  // As notation::leadingDigits, but without its branch for eight digits.
  auto leadingDigits = [](std::uint64_t bytes) {
    const std::uint64_t t = bytes ^ eachByte('0');
    const std::uint64_t notDigit = (t | (t + eachByte(6))) & eachByte(0xf0);
    return __builtin_ctzll(notDigit | std::uint64_t{1} << 63) / 8 +
           int{notDigit == 0};
  };
  const char* const digits = p + (*p == '-');
  const std::uint64_t head = loadEight(digits);
  const int first = leadingDigits(head);
  const int count =
      first + (leadingDigits(loadEight(digits + 8)) & -int{first == 8});
  // Ten digits are compared as text with "2147483647": its first eight in
  // the order loadEight gives, high byte first, then its last two.
  constexpr std::uint64_t largestHead = 0x3231343734383336u;
  constexpr unsigned largestTail = ('4' << 8) | '7';
  const std::uint64_t ordered = __builtin_bswap64(head);
  const unsigned tail =
      static_cast<unsigned>(static_cast<unsigned char>(digits[8]) << 8 |
                            static_cast<unsigned char>(digits[9]));
  const bool beyond =
      (count > 10) |
      ((count == 10) & ((ordered > largestHead) |
                        ((ordered == largestHead) & (tail > largestTail))));
  return ((count == 0) | beyond) ? nullptr : digits + count;
}

// What stands before the current byte, white space aside.
enum class after { open, comma, leaf, group };

// The "(" of the innermost group still open at the end of a text whose
// bytes up to there are plain, so that every parenthesis in it is one.
std::size_t innermostOpen(std::string_view text) {
  std::size_t closed = 0;
  for (std::size_t i = text.size(); i-- > 0;) {
    if (text[i] == ')') {
      ++closed;
    } else if (text[i] == '(') {
      if (closed == 0) return i;
      --closed;
    }
  }
  return 0;  // not reached: the root's "(" is open
}

}  // namespace

std::optional<strictProblemAt> findStrictProblem(std::string_view text,
                                                 bool leadingEmptyLines,
                                                 bool crLineEnds) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin;
  if (leadingEmptyLines) {
    while (p != end && (*p == '\n' || (crLineEnds && *p == '\r'))) ++p;
  }
  // The reader drops this byte unexamined, so it must be the "(" it stands
  // for.
  if (p == end || *p != '(') {
    return strictProblemAt{static_cast<std::size_t>(p - begin),
                           "expected '(' to open the tree, " + found(p, end, begin),
                           std::nullopt};
  }
  ++p;
  int depth = 1;
  after last = after::open;
  const char* leafStart = nullptr;
  const char* leafEnd = nullptr;
  auto problem = [&](const char* where, std::string what) {
    strictProblemAt out{static_cast<std::size_t>(where - begin),
                        std::move(what), std::nullopt};
    // Only called once the root's "(" is read, so at the end of the text
    // some group is open.
    if (where == end) out.openAt = innermostOpen(text);
    return std::optional<strictProblemAt>(std::move(out));
  };
  auto skipWhite = [end](const char* q) {
    while (q != end && kindOf(*q) == kind::white) ++q;
    return q;
  };

  // Each turn reads one item, then what follows it up to the "," that
  // starts the next item. White space is looked for only where an item or
  // its "," or ")" is not found.
  for (;;) {
    // Just after "(" or ",".
    if (p == end || kindOf(*p) == kind::white) {
      p = skipWhite(p);
      if (p == end) break;
    }
    if (startsLeaf(*p)) {
      leafStart = p;
      if (const char* const quick = quickLeafEnd(p, end)) {
        p = quick;
      } else {
        if (*p == '-' && (++p == end || !notation::isDigit(*p))) {
          return problem(p, "expected a digit after '-', " + found(p, end, begin));
        }
        const char* const digits = p;
        p = skipDigits(p, end);
        if (beyondLargestLeaf(digits, p)) {
          return problem(leafStart, notation::outOfRangeMessage(
                                        rangeLeaf(leafStart, p)));
        }
      }
      // Most leaves are followed directly by ",": on to the next item.
      if (p != end && *p == ',') {
        ++p;
        last = after::comma;
        continue;
      }
      leafEnd = p;
      last = after::leaf;
    } else if (*p == '(') {
      if (depth == maxDepth) {
        return problem(p, notation::tooDeepMessage());
      }
      ++depth;
      ++p;
      last = after::open;
      continue;
    } else if (*p == ')' && last == after::open) {
      ++p;
      if (--depth == 0) break;
      last = after::group;
    } else {
      return problem(p,
                     (last == after::open
                          ? std::string("expected a leaf, '(' or ')', ")
                          : std::string("expected a leaf or '(' after ',', ")) +
                         found(p, end, begin));
    }
    // Just after a leaf or a group's ")".
    for (;;) {
      if (p == end || kindOf(*p) == kind::white) {
        p = skipWhite(p);
        if (p == end) break;
      }
      if (*p == ',') {
        ++p;
        last = after::comma;
        break;
      }
      if (*p != ')') {
        return problem(p,
                       "expected ',' or ')' after " +
                           (last == after::leaf
                                ? "the leaf " + writtenLeaf(leafStart, leafEnd)
                                : std::string("the group")) +
                           ", " + found(p, end, begin));
      }
      ++p;
      if (--depth == 0) break;
      last = after::group;
    }
    if (depth == 0) break;
  }
  if (depth == 0) {
    p = skipWhite(p);
    if (p == end) return std::nullopt;
    if (*p == '(') {
      return problem(p,
                     "expected only white space after the tree, found a "
                     "second tree; a run reads one tree");
    }
    return problem(
        p, "expected only white space after the tree, " + found(p, end, begin));
  }
  switch (last) {
    case after::open:
      return problem(end, "expected a leaf, '(' or ')', " + found(end, end, begin));
    case after::comma:
      return problem(end,
                     "expected a leaf or '(' after ',', " + found(end, end, begin));
    case after::leaf:
      return problem(end, "expected ',' or ')' after the leaf " +
                              writtenLeaf(leafStart, leafEnd) + ", " +
                              found(end, end, begin));
    case after::group:
      break;
  }
  return problem(end,
                 "expected ',' or ')' after the group, " + found(end, end, begin));
}
