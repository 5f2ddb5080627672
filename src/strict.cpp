// Strict reading: findStrictProblem and strictProblem, declared in strict.h.
// The check is one pass that keeps only what stands before the current byte
// and how deep the groups are; everything a message needs (the line, the
// column, the "(" left open) is worked out afresh once a problem is found.
#include "strict.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "digits.h"
#include "tarvok.h"

namespace {

using notation::skipDigits;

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

bool printable(char c) { return c >= 0x20 && c < 0x7f; }

// `c` as a message shows it: itself, or \xHH outside printable ASCII.
std::string shown(char c) {
  static constexpr char hex[] = "0123456789abcdef";
  if (printable(c)) return std::string(1, c);
  const auto b = static_cast<unsigned char>(c);
  return {'\\', 'x', hex[b >> 4], hex[b & 15]};
}

std::string found(const char* p, const char* end) {
  return p == end ? "found the end of the text" : "found '" + shown(*p) + "'";
}

// Longer digit runs are cut in messages, with their length added, as the
// reader's message for a leaf out of range cuts them.
constexpr std::size_t shownDigits = 24;

std::string cutDigits(std::string_view sign, std::string_view digits) {
  std::string out(sign);
  out += digits.substr(0, shownDigits);
  if (digits.size() > shownDigits) {
    out += "... (" + std::to_string(digits.size()) + " digits)";
  }
  return out;
}

// The leaf [from, to) as written, for "after the leaf ...".
std::string writtenLeaf(const char* from, const char* to) {
  const bool negative = *from == '-';
  return cutDigits(negative ? "-" : "",
                   std::string_view(from + negative, to - from - negative));
}

// The leaf [from, to) as the out-of-range message names it: leading zeros
// dropped, as the reader drops them.
std::string rangeLeaf(const char* from, const char* to) {
  const bool negative = *from == '-';
  std::string_view digits(from + negative, to - from - negative);
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  return cutDigits(negative ? "-" : "", digits);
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

// Where a position stands, for the message.
struct place {
  std::size_t line;       // from 1
  std::size_t lineStart;  // offset of the line's first byte
  std::size_t offset;     // of the byte shown; the end of the line for the
                          // end of the text
  bool atEnd;             // the end of the text, not a byte of it
};

place placeOf(std::string_view text, std::size_t offset) {
  // The end of a text that closes with a line end is placed at that line
  // end, on the last line, where an editor shows the end of the file.
  const bool atEnd = offset == text.size();
  if (atEnd && offset > 0 && text[offset - 1] == '\n') {
    --offset;
    if (offset > 0 && text[offset - 1] == '\r') --offset;
  }
  place at{1, 0, offset, atEnd};
  const char* p = text.data();
  const char* const stop = p + offset;
  while (const void* lineEnd = std::memchr(p, '\n', stop - p)) {
    ++at.line;
    p = static_cast<const char*>(lineEnd) + 1;
  }
  at.lineStart = static_cast<std::size_t>(p - text.data());
  return at;
}

// Columns a byte takes in an excerpt: \xHH is four.
std::size_t widthOf(char c) { return printable(c) || c == '\t' ? 1 : 4; }

// The two excerpt lines for `at`: the source line, cut around the column
// only where the margin and the line together pass 80 columns, and the
// caret under the byte.
std::string excerpt(std::string_view text, const place& at) {
  const std::string number = std::to_string(at.line);
  const std::size_t margin = std::max<std::size_t>(number.size(), 5);
  const std::size_t room = 80 - (margin + 3);  // after "    1 | "
  constexpr std::size_t cutMark = 3;           // "..."
  const char* const lineStart = text.data() + at.lineStart;
  const char* const caret = text.data() + at.offset;
  // The line's end, looked for no further than an excerpt can reach (room
  // bytes, then the CR and LF that end them), so that a line of many
  // megabytes costs no more than a short one. The CR of a CR LF is left
  // out, unless it is the byte shown.
  const char* const textEnd = text.data() + text.size();
  const char* const searchEnd =
      caret + std::min<std::size_t>(textEnd - caret, room + 2);
  const char* lineEnd = searchEnd;
  if (const void* nl = std::memchr(caret, '\n', searchEnd - caret)) {
    lineEnd = static_cast<const char*>(nl);
    if (lineEnd > caret && lineEnd[-1] == '\r' &&
        (lineEnd - 1 != caret || at.atEnd)) {
      --lineEnd;
    }
  } else if (searchEnd != textEnd) {
    lineEnd = textEnd;  // further than any window reaches
  }
  // Grow the window a byte at a time on each side in turn, the caret's byte
  // first, while it fits with a "..." for each side that is cut.
  const char* from = caret;
  const char* to = caret;
  auto cost = [&](const char* f, const char* t, std::size_t w) {
    return w + (f > lineStart ? cutMark : 0) + (t < lineEnd ? cutMark : 0);
  };
  // A line that fits, with the caret's column past its end if it stands
  // there, is shown whole.
  std::size_t whole = caret == lineEnd ? 1 : 0;
  for (const char* p = lineStart; p != lineEnd && whole <= room; ++p) {
    whole += widthOf(*p);
  }
  if (whole <= room) {
    from = lineStart;
    to = lineEnd;
  }
  // The caret's own column: its byte, or one past the end of the line.
  std::size_t width = to < lineEnd ? widthOf(*to++) : 1;
  for (bool grew = whole > room; grew;) {
    grew = false;
    if (from > lineStart &&
        cost(from - 1, to, width + widthOf(from[-1])) <= room) {
      width += widthOf(*--from);
      grew = true;
    }
    if (to < lineEnd && cost(from, to + 1, width + widthOf(*to)) <= room) {
      width += widthOf(*to++);
      grew = true;
    }
  }
  std::string source =
      std::string(margin - number.size(), ' ') + number + " | ";
  std::string marks = std::string(margin, ' ') + " | ";
  if (from > lineStart) {
    source += "...";
    marks += "   ";
  }
  for (const char* p = from; p != to; ++p) {
    const std::string piece = *p == '\t' ? " " : shown(*p);
    source += piece;
    if (p < caret) marks += std::string(piece.size(), ' ');
  }
  if (to < lineEnd) source += "...";
  return source + "\n" + marks + "^\n";
}

std::string located(std::string_view text, std::string_view name,
                    std::size_t offset, const std::string& what) {
  const place at = placeOf(text, offset);
  return "tarvok: " + std::string(name) + ":" + std::to_string(at.line) + ":" +
         std::to_string(at.offset - at.lineStart + 1) + ": " + what + "\n" +
         excerpt(text, at);
}

}  // namespace

std::optional<strictProblemAt> findStrictProblem(std::string_view text,
                                                 bool leadingEmptyLines) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin;
  if (leadingEmptyLines) {
    while (p != end && *p == '\n') ++p;
  }
  // The reader drops this byte unexamined, so it must be the "(" it stands
  // for.
  if (p == end || *p != '(') {
    return strictProblemAt{static_cast<std::size_t>(p - begin),
                           "expected '(' to open the tree, " + found(p, end),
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
          return problem(p, "expected a digit after '-', " + found(p, end));
        }
        const char* const digits = p;
        p = skipDigits(p, end);
        if (beyondLargestLeaf(digits, p)) {
          return problem(leafStart, "leaf " + rangeLeaf(leafStart, p) +
                                        " is out of range: leaves run from "
                                        "-2147483647 to 2147483647");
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
        return problem(p, "groups nest deeper than " +
                              std::to_string(maxDepth) +
                              " levels, the most a tree may have");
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
                         found(p, end));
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
                           ", " + found(p, end));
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
    return problem(
        p, "expected only white space after the tree, " + found(p, end));
  }
  switch (last) {
    case after::open:
      return problem(end, "expected a leaf, '(' or ')', " + found(end, end));
    case after::comma:
      return problem(end,
                     "expected a leaf or '(' after ',', " + found(end, end));
    case after::leaf:
      return problem(end, "expected ',' or ')' after the leaf " +
                              writtenLeaf(leafStart, leafEnd) + ", " +
                              found(end, end));
    case after::group:
      break;
  }
  return problem(end,
                 "expected ',' or ')' after the group, " + found(end, end));
}

std::optional<std::string> strictProblem(std::string_view text,
                                         std::string_view name,
                                         bool leadingEmptyLines) {
  const std::optional<strictProblemAt> problem =
      findStrictProblem(text, leadingEmptyLines);
  if (!problem) return std::nullopt;
  std::string out = located(text, name, problem->offset, problem->message);
  if (problem->openAt) {
    out += located(text, name, *problem->openAt, "note: to match this '('");
  }
  return out;
}
