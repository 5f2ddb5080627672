// What must hold of strict reading for any bytes, checked by the fuzz
// target on every input: the check agrees with a second, plainly written
// recursive-descent reader of the plain form on whether a text is plain and
// where its first problem stands; a text it accepts is read by makeTree into
// exactly the tree the plain form writes; and its message has the promised
// shape. A failed check aborts, which the fuzzer reports as a crash.
#ifndef TARVOK_SUPPORT_STRICT_CHECK_H_
#define TARVOK_SUPPORT_STRICT_CHECK_H_

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "reading/reading.h"
#include "support/reference_model.h"
#include "tree/tree.h"

namespace strictCheck {

[[noreturn]] inline void broken(const std::string& what,
                                std::string_view text) {
  std::fprintf(stderr, "strict reading: property broken: %s (%zu bytes)\n",
               what.c_str(), text.size());
  std::abort();
}

// The plain form read by recursive descent, one rule a function, into the
// tree the text writes. `rejectedAt` is the offset of the first byte that
// does not fit (the size for a text that ends early) and `openAt` the "("
// left open then.
struct plainReading {
  std::optional<reference::position> tree;
  std::size_t rejectedAt = 0;
  std::optional<std::size_t> openAt;
};

class plainReader {
 public:
  explicit plainReader(std::string_view text) : text(text) {}

  // With `leadingEmptyLines`, "\n" bytes may come first; with
  // `crLineEnds` too, "\r" bytes: empty lines ending in "\n", "\r\n" or a
  // lone "\r".
  plainReading read(bool leadingEmptyLines, bool crLineEnds = false) {
    plainReading out;
    try {
      if (leadingEmptyLines) {
        while (at < text.size() &&
               (text[at] == '\n' || (crLineEnds && text[at] == '\r'))) {
          ++at;
        }
      }
      if (at == text.size() || text[at] != '(') throw rejection{at};
      reference::position root{0, INT_MIN, {}};
      opens.push_back(at++);
      group(root, 1);
      white();
      if (at != text.size()) throw rejection{at};
      out.tree = std::move(root);
    } catch (const rejection& r) {
      out.rejectedAt = r.at;
      if (r.at == text.size() && !opens.empty()) out.openAt = opens.back();
    }
    return out;
  }

 private:
  struct rejection {
    std::size_t at;
  };

  bool more() const { return at < text.size(); }

  void white() {
    while (more() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' ||
                      text[at] == '\n')) {
      ++at;
    }
  }

  // Just after a "(": items separated by ",", then ")".
  void group(reference::position& into, int level) {
    white();
    if (more() && text[at] == ')') {
      ++at;
      opens.pop_back();
      return;
    }
    for (;;) {
      item(into, level);
      white();
      if (!more() || (text[at] != ',' && text[at] != ')')) throw rejection{at};
      if (text[at++] == ')') {
        opens.pop_back();
        return;
      }
      white();
    }
  }

  void item(reference::position& into, int level) {
    if (more() && text[at] == '(') {
      if (opens.size() == static_cast<std::size_t>(maxDepth)) {
        throw rejection{at};
      }
      opens.push_back(at++);
      reference::position inner{level, level % 2 == 0 ? INT_MIN : INT_MAX, {}};
      group(inner, level + 1);
      into.children.push_back(std::move(inner));
      return;
    }
    const std::size_t start = at;
    const bool negative = more() && text[at] == '-';
    if (negative) ++at;
    std::string digits;
    while (more() && text[at] >= '0' && text[at] <= '9') digits += text[at++];
    if (digits.empty()) throw rejection{at};
    digits.erase(0, digits.find_first_not_of('0'));
    const long long magnitude = digits.empty()       ? 0
                                : digits.size() > 10 ? LLONG_MAX
                                                     : std::stoll(digits);
    if (magnitude > INT_MAX) throw rejection{start};
    const int value = static_cast<int>(magnitude);
    into.children.push_back({level, negative ? -value : value, {}});
  }

  std::string_view text;
  std::size_t at = 0;
  std::vector<std::size_t> opens;  // the "(" of every group still open
};

// Line and column of `offset` as the message gives them: from 1, the end of
// a text that closes with a line end placed at that line end.
inline std::string lineAndColumn(std::string_view text, std::size_t offset) {
  if (offset == text.size() && offset > 0 && text[offset - 1] == '\n') {
    --offset;
    if (offset > 0 && text[offset - 1] == '\r') --offset;
  }
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return std::to_string(line) + ":" + std::to_string(column);
}

// Where the excerpt of a line of printable ASCII and tabs (a CR LF line end
// allowed, and a CR that ends the text) fits in 80 columns with its margin,
// "    N | " and the line whole, tabs shown as blanks, the CR of a CR LF
// hidden unless it is the byte at `offset`, a CR shown as \x0d; and the
// caret under the byte at `offset`, or just past the line for the end of
// the text.
inline void checkWholeLine(std::string_view text, const std::string& source,
                           const std::string& caret, std::size_t offset) {
  const bool atEnd = offset == text.size();
  std::size_t at = offset;
  if (atEnd && at > 0 && text[at - 1] == '\n') {
    --at;
    if (at > 0 && text[at - 1] == '\r') --at;
  }
  std::size_t lineStart = 0;
  if (at > 0) {
    const std::size_t nl = text.rfind('\n', at - 1);
    if (nl != std::string_view::npos) lineStart = nl + 1;
  }
  std::size_t lineEnd = text.find('\n', lineStart);
  const bool endsLine = lineEnd != std::string_view::npos;
  if (!endsLine) lineEnd = text.size();
  std::size_t shownEnd = lineEnd;
  if (endsLine && lineEnd > lineStart && text[lineEnd - 1] == '\r' &&
      (at != lineEnd - 1 || atEnd)) {
    --shownEnd;
  }
  if (at > shownEnd) return;  // not the line the excerpt shows
  std::string line;
  std::size_t caretColumn = 0;  // of the byte at `at`, from the line's start
  for (std::size_t i = lineStart; i < shownEnd; ++i) {
    const char c = text[i];
    if (i == at) caretColumn = line.size();
    if (c == '\t') {
      line += ' ';
    } else if (c >= 0x20 && c <= 0x7e) {
      line += c;
    } else if (c == '\r' && i == lineEnd - 1) {
      line += "\\x0d";
    } else {
      return;  // widths this check does not work out
    }
  }
  const std::size_t lineNumber =
      1 + static_cast<std::size_t>(std::count(
              text.begin(), text.begin() + static_cast<std::ptrdiff_t>(lineStart),
              '\n'));
  const std::string number = std::to_string(lineNumber);
  const std::size_t margin = std::max<std::size_t>(number.size(), 5);
  if (at == shownEnd) caretColumn = line.size();
  const std::size_t width = line.size() + (at == shownEnd ? 1 : 0);
  if (margin + 3 + width > 80) return;
  if (source != std::string(margin - number.size(), ' ') + number + " | " +
                    line) {
    broken("a line that fits is not shown whole", text);
  }
  if (caret != std::string(margin, ' ') + " | " +
                   std::string(caretColumn, ' ') + "^") {
    broken("the caret is not under the byte", text);
  }
}

// The message's shape: "f:LINE:COL: error: ...", then the source line and
// the caret line, each "\n"-ended, printable ASCII only, at most 80 wide;
// the same again for a note, "f:LINE:COL: note: to match this '('".
inline void checkMessage(std::string_view text, const std::string& message,
                         std::size_t offset,
                         std::optional<std::size_t> openAt) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < message.size()) {
    const std::size_t nl = message.find('\n', from);
    if (nl == std::string::npos) broken("a message line without its \\n", text);
    lines.push_back(message.substr(from, nl - from));
    from = nl + 1;
  }
  if (lines.size() != (openAt ? 6u : 3u)) broken("message line count", text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (char c : lines[i]) {
      if (c < 0x20 || c > 0x7e) broken("a raw byte in the message", text);
    }
    if (i % 3 != 0 && lines[i].size() > 80) broken("excerpt too wide", text);
    if (i % 3 == 2 &&
        (lines[i].back() != '^' ||
         lines[i].find_first_not_of(' ') != lines[i - 1].find(" | ") + 1)) {
      broken("caret line", text);
    }
  }
  const std::string head = "f:" + lineAndColumn(text, offset) + ": error: ";
  if (lines[0].compare(0, head.size(), head) != 0) {
    broken("message head " + lines[0], text);
  }
  if (openAt && lines[3] != "f:" + lineAndColumn(text, *openAt) +
                                ": note: to match this '('") {
    broken("note head " + lines[3], text);
  }
  checkWholeLine(text, lines[1], lines[2], offset);
  if (openAt) checkWholeLine(text, lines[4], lines[5], *openAt);
}

// The check itself, for the three ways a run may take its text: the word
// typed, the data file of -f (empty lines end in "\n"), and a FILE or
// standard input read whole (empty lines may end in CR too).
inline void checkStrictReading(std::string_view text) {
  struct mode {
    bool leadingEmptyLines;
    bool crLineEnds;
  };
  for (const mode m :
       {mode{false, false}, mode{true, false}, mode{true, true}}) {
    const bool leadingEmptyLines = m.leadingEmptyLines;
    const std::optional<strictProblemAt> problem =
        findStrictProblem(text, leadingEmptyLines, m.crLineEnds);
    const plainReading plain =
        plainReader(text).read(leadingEmptyLines, m.crLineEnds);
    if (problem.has_value() == plain.tree.has_value()) {
      broken(problem ? "rejected a plain text" : "accepted a text not plain",
             text);
    }
    if (problem) {
      if (problem->offset != plain.rejectedAt) broken("problem offset", text);
      if (problem->openAt != plain.openAt) broken("the open '('", text);
      const std::optional<std::string> message =
          strictMessage(text, "f", *problem);
      checkMessage(text, *message, problem->offset, problem->openAt);
      if (!m.crLineEnds &&
          strictProblem(text, "f", leadingEmptyLines) != message) {
        broken("strictProblem's message is another", text);
      }
      // Shown for a UTF-8 terminal, the excerpts may hold the characters
      // named, but the diagnostics' own lines stay as they are.
      const std::optional<std::string> shown =
          strictMessage(text, "f", *problem, excerptCharset::utf8);
      if (std::count(shown->begin(), shown->end(), '\n') !=
          std::count(message->begin(), message->end(), '\n')) {
        broken("the UTF-8 message's lines", text);
      }
      if (shown->substr(0, shown->find('\n')) !=
          message->substr(0, message->find('\n'))) {
        broken("the UTF-8 message's head", text);
      }
      continue;
    }
    // Accepted: the default reading, as the driver makes it, must build the
    // very tree the plain form writes, and must not throw.
    const std::size_t first =
        !leadingEmptyLines ? 0
        : m.crLineEnds     ? text.find_first_not_of("\r\n")
                           : text.find_first_not_of('\n');
    node root;
    root.setLevel(0);
    root.setValue(INT_MIN);
    try {
      root = makeTree(text.substr(first + 1), root, 1).first;
    } catch (const std::exception& e) {
      broken(std::string("the default reader threw: ") + e.what(), text);
    }
    const std::string where = reference::difference(&root, *plain.tree);
    if (!where.empty()) broken("the default tree differs at " + where, text);
  }
}

}  // namespace strictCheck

#endif  // TARVOK_SUPPORT_STRICT_CHECK_H_
