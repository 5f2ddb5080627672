// Strict reading: a check, made before a tree text is read, that the text
// is a plain tree and nothing else, so that a typo stops the run with its
// line and column instead of being read as some other tree.
#ifndef TARVOK_READING_STRICT_H_
#define TARVOK_READING_STRICT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The plain form, which the check accepts:
//
//   text  = newlines "(" ws [item ws ("," ws item ws)*] ")" ws
//   item  = leaf | "(" ws [item ws ("," ws item ws)*] ")"
//   leaf  = ["-"] digit digit*
//   ws    = (" " | "\t" | "\r" | "\n")*
//   newlines = "\n"*, or ("\n" | "\r")* where the caller allows line ends
//              in CR too; nothing where the caller allows no empty lines
//
// So white space may stand between items, commas and parentheses, never
// inside a leaf, between its "-" and its digits, or before the root's "(";
// only empty lines may, where the caller allows them: ending in "\n", or
// also in "\r\n" or a lone "\r".
// Every leaf must lie within -2147483647 to 2147483647, and groups may nest
// at most maxDepth deep, the root's group counted. Every text of this form
// is read by makeTree (reading.h), its first byte dropped as the driver drops it, into
// exactly the tree it writes plainly; no other text is accepted.

// How an excerpt shows a character that a message names (see
// strictProblem): as its bytes in \xHH form, or, for a terminal whose
// character set is UTF-8, as the character itself.
enum class excerptCharset { ascii, utf8 };

// What findStrictProblem reports of a text that is not plain.
struct strictProblemAt {
  // Where the first byte that cannot belong stands, counted in bytes from 0;
  // the size of the text when the text ends too early.
  std::size_t offset = 0;
  // What was expected and what was found, without position or "tarvok: ",
  // such as "expected ',' or ')' after the leaf 3, found '5'". A leaf out of
  // range and nesting past maxDepth carry the words the driver uses for
  // them without strict reading. What people type by mistake is named, with
  // what was probably meant after "; ": a UTF-8 byte-order mark at the
  // start, Unicode minus signs and dashes, Unicode spaces, non-ASCII
  // parentheses and commas (as "U+2212 MINUS SIGN"), "[", "]", "{", "}", a
  // decimal point or an exponent in a leaf, and a second tree.
  std::string message;
  // For a text that ends inside a group: where that group's "(" stands.
  std::optional<std::size_t> openAt;
};

// findStrictProblem()
//
// Checks `text`, the exact bytes a run reads, against the plain form. With
// `leadingEmptyLines` (file mode, a named file, standard input whole) "\n"
// bytes may come before the root's "(", and with `crLineEnds` (a named file,
// standard input whole) "\r" bytes too, the empty lines' ends; without
// `leadingEmptyLines` (the word typed at the prompt) the first byte must be
// that "(". Returns nothing for a plain text, else the first problem in
// it. One pass over the bytes, nothing allocated unless there is a
// problem; never throws but std::bad_alloc.
std::optional<strictProblemAt> findStrictProblem(std::string_view text,
                                                 bool leadingEmptyLines,
                                                 bool crLineEnds = false);

// strictProblem()
//
// As findStrictProblem, but returns the whole message to write on standard
// error, in the form GCC and Clang write and editors read: every line ends
// in "\n", and the first is "NAME:LINE:COLUMN: error: " and the problem,
// with `name` as NAME and LINE and COLUMN counted from 1, the column in
// bytes. Then the source line, "    1 | " and its bytes, and a caret under
// the column, "      | " then blanks then "^". A byte that is not printable
// ASCII is shown as \xHH, in the problem and in the excerpt (where a tab is
// a blank of one column), with the caret kept under it; with
// excerptCharset::utf8 a character the message names, and any other the
// table of named characters holds, is shown in the excerpt as itself,
// taking one column or two (full-width forms). A line is cut around the
// column, each cut shown as "...", only where it and the margin together
// pass 80 columns; the CR of a CR LF line end is not shown unless it is
// the byte the problem is about. A text that ends too early is placed just past its last byte, a
// line end that closes the text not counted as a line of its own, and a
// note in the same form, "NAME:LINE:COLUMN: note: to match this '('",
// points at the "(" left open. The cost beyond the check is linear in the
// text and paid only when there is a problem.
std::optional<std::string> strictProblem(
    std::string_view text, std::string_view name, bool leadingEmptyLines,
    excerptCharset charset = excerptCharset::ascii);

// strictMessage()
//
// strictProblem's message for `problem`, which findStrictProblem found in
// `text`, whose first line is numbered `firstLine` (a text that is one line
// of a file gives its line's number). Its first line's KIND is `kind`:
// "error", or "warning" where the text is read all the same.
std::string strictMessage(std::string_view text, std::string_view name,
                          const strictProblemAt& problem,
                          excerptCharset charset = excerptCharset::ascii,
                          std::size_t firstLine = 1,
                          std::string_view kind = "error");

// diagnosticAt()
//
// One diagnostic in strictProblem's form: "NAME:LINE:COLUMN: KIND: MESSAGE"
// and a line end, for the byte at `offset` in `text` (its size: just past
// the end), then with `withExcerpt` the source line and the caret. KIND is
// "error", "warning" or "note". LINE counts from `firstLine`, the number of the
// text's first line.
std::string diagnosticAt(std::string_view text, std::string_view name,
                         std::size_t offset, std::string_view kind,
                         std::string_view message, bool withExcerpt,
                         excerptCharset charset = excerptCharset::ascii,
                         std::size_t firstLine = 1);

// A place in a text, as a message names it.
struct textPlace {
  std::size_t line;    // from the text's first line's number
  std::size_t column;  // from 1, in bytes
};

// placeIn()
//
// Where the byte at `offset` in `text` stands, as diagnosticAt names it:
// the end of a text that closes with a line end on that last line. The
// text's first line is numbered `firstLine`.
textPlace placeIn(std::string_view text, std::size_t offset,
                  std::size_t firstLine = 1);

#endif  // TARVOK_READING_STRICT_H_
