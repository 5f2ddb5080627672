// Strict reading's messages, in the form GCC and Clang write: diagnosticAt,
// strictMessage, strictProblem and placeIn, declared in strict.h. The line
// and column of a byte, and the excerpt of its line with a caret under it,
// cut around the column where the line is long.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "reading/named_characters.h"
#include "reading/strict.h"

namespace {

using readingDetail::namedAt;
using readingDetail::printable;
using readingDetail::shown;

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
                          excerptCharset charset, std::size_t firstLine,
                          std::string_view kind) {
  std::string out = diagnosticAt(text, name, problem.offset, kind,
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
