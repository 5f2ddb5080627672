// Strict reading: findStrictProblem and strictProblem, declared in strict.h.
// The check is one pass that keeps only what stands before the current byte
// and how deep the groups are; everything a message needs (the line, the
// column, the "(" left open) is worked out afresh once a problem is found.
#include "strict.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

// A character people type by mistake for one of the notation's bytes, as
// editors, word processors and other keyboards put it in.
struct namedCharacter {
  char32_t code;
  const char* name;   // its Unicode name
  const char* meant;  // what was probably meant, quoted
  int width;          // columns it takes in a terminal; 0 for none
};

constexpr namedCharacter namedCharacters[] = {
    {0x2212, "MINUS SIGN", "'-'", 1},
    {0x2010, "HYPHEN", "'-'", 1},
    {0x2011, "NON-BREAKING HYPHEN", "'-'", 1},
    {0x2012, "FIGURE DASH", "'-'", 1},
    {0x2013, "EN DASH", "'-'", 1},
    {0x2014, "EM DASH", "'-'", 1},
    {0xFE63, "SMALL HYPHEN-MINUS", "'-'", 2},
    {0xFF0D, "FULLWIDTH HYPHEN-MINUS", "'-'", 2},
    {0x00A0, "NO-BREAK SPACE", "' '", 1},
    {0x1680, "OGHAM SPACE MARK", "' '", 1},
    {0x2000, "EN QUAD", "' '", 1},
    {0x2001, "EM QUAD", "' '", 1},
    {0x2002, "EN SPACE", "' '", 1},
    {0x2003, "EM SPACE", "' '", 1},
    {0x2004, "THREE-PER-EM SPACE", "' '", 1},
    {0x2005, "FOUR-PER-EM SPACE", "' '", 1},
    {0x2006, "SIX-PER-EM SPACE", "' '", 1},
    {0x2007, "FIGURE SPACE", "' '", 1},
    {0x2008, "PUNCTUATION SPACE", "' '", 1},
    {0x2009, "THIN SPACE", "' '", 1},
    {0x200A, "HAIR SPACE", "' '", 1},
    {0x200B, "ZERO WIDTH SPACE", "' '", 0},
    {0x202F, "NARROW NO-BREAK SPACE", "' '", 1},
    {0x205F, "MEDIUM MATHEMATICAL SPACE", "' '", 1},
    {0x3000, "IDEOGRAPHIC SPACE", "' '", 2},
    {0xFEFF, "ZERO WIDTH NO-BREAK SPACE", "' '", 0},
    {0xFF08, "FULLWIDTH LEFT PARENTHESIS", "'('", 2},
    {0xFF09, "FULLWIDTH RIGHT PARENTHESIS", "')'", 2},
    {0xFE59, "SMALL LEFT PARENTHESIS", "'('", 2},
    {0xFE5A, "SMALL RIGHT PARENTHESIS", "')'", 2},
    {0x207D, "SUPERSCRIPT LEFT PARENTHESIS", "'('", 1},
    {0x207E, "SUPERSCRIPT RIGHT PARENTHESIS", "')'", 1},
    {0x208D, "SUBSCRIPT LEFT PARENTHESIS", "'('", 1},
    {0x208E, "SUBSCRIPT RIGHT PARENTHESIS", "')'", 1},
    {0x2768, "MEDIUM LEFT PARENTHESIS ORNAMENT", "'('", 1},
    {0x2769, "MEDIUM RIGHT PARENTHESIS ORNAMENT", "')'", 1},
    {0xFF0C, "FULLWIDTH COMMA", "','", 2},
    {0xFE50, "SMALL COMMA", "','", 2},
    {0x3001, "IDEOGRAPHIC COMMA", "','", 2},
    {0xFF64, "HALFWIDTH IDEOGRAPHIC COMMA", "','", 1},
};

// The character encoded in UTF-8 at `p`, and its length in bytes; a
// length of 0 where the bytes are not a valid, shortest UTF-8 sequence.
// Only sequences of up to three bytes are decoded: every named character
// is below U+10000.
std::pair<char32_t, std::size_t> decodeAt(const char* p, const char* end) {
  const auto byte = [p](int i) { return static_cast<unsigned char>(p[i]); };
  const auto continues = [&](int i) { return (byte(i) & 0xc0) == 0x80; };
  const std::ptrdiff_t left = end - p;
  if (left >= 2 && (byte(0) & 0xe0) == 0xc0 && continues(1)) {
    const char32_t code = (byte(0) & 0x1fu) << 6 | (byte(1) & 0x3fu);
    if (code >= 0x80) return {code, 2};
  } else if (left >= 3 && (byte(0) & 0xf0) == 0xe0 && continues(1) &&
             continues(2)) {
    const char32_t code = (byte(0) & 0x0fu) << 12 | (byte(1) & 0x3fu) << 6 |
                          (byte(2) & 0x3fu);
    if (code >= 0x800 && (code < 0xd800 || code > 0xdfff)) return {code, 3};
  }
  return {0, 0};
}

// The named character whose UTF-8 bytes begin at `p`, and their length;
// null where there is none.
std::pair<const namedCharacter*, std::size_t> namedAt(const char* p,
                                                      const char* end) {
  if (p == end || printable(*p)) return {nullptr, 0};
  const auto [code, length] = decodeAt(p, end);
  if (length == 0) return {nullptr, 0};
  for (const namedCharacter& named : namedCharacters) {
    if (named.code == code) return {&named, length};
  }
  return {nullptr, 0};
}

std::string codePoint(char32_t code) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out = "U+";
  for (int shift = 12; shift >= 0; shift -= 4) out += hex[(code >> shift) & 15];
  return out;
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

place placeOf(std::string_view text, std::size_t offset,
              std::size_t firstLine) {
  // The end of a text that closes with a line end is placed at that line
  // end, on the last line, where an editor shows the end of the file.
  const bool atEnd = offset == text.size();
  if (atEnd && offset > 0 && text[offset - 1] == '\n') {
    --offset;
    if (offset > 0 && text[offset - 1] == '\r') --offset;
  }
  place at{firstLine, 0, offset, atEnd};
  const char* p = text.data();
  const char* const stop = p + offset;
  while (const void* lineEnd = std::memchr(p, '\n', stop - p)) {
    ++at.line;
    p = static_cast<const char*>(lineEnd) + 1;
  }
  at.lineStart = static_cast<std::size_t>(p - text.data());
  return at;
}

// One character of an excerpt: its bytes and the columns it takes.
struct piece {
  std::size_t bytes;
  std::size_t width;
};

// The piece at `p`, before `end`: a named character, shown as itself in a
// UTF-8 excerpt; else one byte, where \xHH takes four columns and a tab,
// shown as a blank, one.
piece pieceAt(const char* p, const char* end, excerptCharset charset) {
  if (charset == excerptCharset::utf8) {
    const auto [named, length] = namedAt(p, end);
    if (named != nullptr && named->width > 0) {
      return {length, static_cast<std::size_t>(named->width)};
    }
  }
  return {1, printable(*p) || *p == '\t' ? 1u : 4u};
}

// The piece that ends just before `p`, no earlier than `start`.
piece pieceBefore(const char* p, const char* start, excerptCharset charset) {
  if (charset == excerptCharset::utf8) {
    // Every named character takes two or three bytes.
    for (std::size_t length = 2; length <= 3; ++length) {
      if (static_cast<std::size_t>(p - start) < length) break;
      const piece candidate = pieceAt(p - length, p, charset);
      if (candidate.bytes == length) return candidate;
    }
  }
  return pieceAt(p - 1, p, excerptCharset::ascii);
}

// The two excerpt lines for `at`: the source line, cut around the column
// only where the margin and the line together pass 80 columns, and the
// caret under the byte.
std::string excerpt(std::string_view text, const place& at,
                    excerptCharset charset) {
  const std::string number = std::to_string(at.line);
  const std::size_t margin = std::max<std::size_t>(number.size(), 5);
  const std::size_t room = 80 - (margin + 3);  // after "    1 | "
  constexpr std::size_t cutMark = 3;           // "..."
  const char* const lineStart = text.data() + at.lineStart;
  const char* const caret = text.data() + at.offset;
  // The line's end, looked for no further than an excerpt can reach (each
  // column one byte at most a third of the time, then the CR and LF that
  // end the line), so that a line of many megabytes costs no more than a
  // short one. The CR of a CR LF is left out, unless it is the byte shown.
  const char* const textEnd = text.data() + text.size();
  const char* const searchEnd =
      caret + std::min<std::size_t>(textEnd - caret, 3 * room + 2);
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
  // Grow the window a piece at a time on each side in turn, the caret's
  // piece first, while it fits with a "..." for each side that is cut.
  const char* from = caret;
  const char* to = caret;
  auto cost = [&](const char* f, const char* t, std::size_t w) {
    return w + (f > lineStart ? cutMark : 0) + (t < lineEnd ? cutMark : 0);
  };
  // A line that fits, with the caret's column past its end if it stands
  // there, is shown whole.
  std::size_t whole = caret == lineEnd ? 1 : 0;
  for (const char* p = lineStart; p < lineEnd && whole <= room;) {
    const piece here = pieceAt(p, lineEnd, charset);
    whole += here.width;
    p += here.bytes;
  }
  if (whole <= room) {
    from = lineStart;
    to = lineEnd;
  }
  // The caret's own column: its piece, or one past the end of the line.
  std::size_t width = 1;
  if (to < lineEnd) {
    const piece first = pieceAt(to, lineEnd, charset);
    width = first.width;
    to += first.bytes;
  }
  for (bool grew = whole > room; grew;) {
    grew = false;
    if (from > lineStart) {
      const piece before = pieceBefore(from, lineStart, charset);
      if (cost(from - before.bytes, to, width + before.width) <= room) {
        from -= before.bytes;
        width += before.width;
        grew = true;
      }
    }
    if (to < lineEnd) {
      const piece after = pieceAt(to, lineEnd, charset);
      if (cost(from, to + after.bytes, width + after.width) <= room) {
        to += after.bytes;
        width += after.width;
        grew = true;
      }
    }
  }
  std::string source =
      std::string(margin - number.size(), ' ') + number + " | ";
  std::string marks = std::string(margin, ' ') + " | ";
  if (from > lineStart) {
    source += "...";
    marks += "   ";
  }
  for (const char* p = from; p != to;) {
    const piece here = pieceAt(p, to, charset);
    if (here.bytes > 1) {
      source.append(p, here.bytes);
    } else {
      source += *p == '\t' ? " " : shown(*p);
    }
    if (p < caret) marks += std::string(here.width, ' ');
    p += here.bytes;
  }
  if (to < lineEnd) source += "...";
  return source + "\n" + marks + "^\n";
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

std::string diagnosticAt(std::string_view text, std::string_view name,
                         std::size_t offset, std::string_view kind,
                         std::string_view message, bool withExcerpt,
                         excerptCharset charset, std::size_t firstLine) {
  const place at = placeOf(text, offset, firstLine);
  std::string out(name);
  out += ":" + std::to_string(at.line) + ":" +
         std::to_string(at.offset - at.lineStart + 1) + ": ";
  out += kind;
  out += ": ";
  out += message;
  out += '\n';
  if (withExcerpt) out += excerpt(text, at, charset);
  return out;
}

std::string strictMessage(std::string_view text, std::string_view name,
                          const strictProblemAt& problem,
                          excerptCharset charset, std::size_t firstLine) {
  std::string out = diagnosticAt(text, name, problem.offset, "error",
                                 problem.message, true, charset, firstLine);
  if (problem.openAt) {
    out += diagnosticAt(text, name, *problem.openAt, "note",
                        "to match this '('", true, charset, firstLine);
  }
  return out;
}

std::optional<std::string> strictProblem(std::string_view text,
                                         std::string_view name,
                                         bool leadingEmptyLines,
                                         excerptCharset charset) {
  const std::optional<strictProblemAt> problem =
      findStrictProblem(text, leadingEmptyLines);
  if (!problem) return std::nullopt;
  return strictMessage(text, name, *problem, charset);
}

textPlace placeIn(std::string_view text, std::size_t offset,
                  std::size_t firstLine) {
  const place at = placeOf(text, offset, firstLine);
  return {at.line, at.offset - at.lineStart + 1};
}

bool utf8Locale() {
  const locale_t environment = ::newlocale(LC_CTYPE_MASK, "", locale_t{});
  if (environment == locale_t{}) return false;
  const std::string_view codeset = ::nl_langinfo_l(CODESET, environment);
  const bool utf8 = codeset == "UTF-8" || codeset == "utf8";
  ::freelocale(environment);
  return utf8;
}
