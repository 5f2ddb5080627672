/*
 * Pins down the strict reading of a tree's text: which texts it accepts, at which byte it stops
 * and what exactly it prints. The first tests call the library on tables written by hand. The
 * random tests write plain texts together with the tree and the offsets they stand for, so that
 * acceptance can be compared with the default reading, and a planted mistake with the offset
 * found. The last tests run the built program and compare its status, output and messages, also
 * under set locales and through Vim's error list.
 */
#include "strict.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "run_binary.h"
#include "tree_helpers.h"

namespace {

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// What strict reading writes for `text` under the name "t", or "accepted".
std::string messageFor(std::string_view text, bool leadingEmptyLines) {
  // An accepted text has no message; the word cannot be taken for a rejection, since those begin
  // with "t:".
  return strictProblem(text, "t", leadingEmptyLines).value_or("accepted");
}

// The default reading as the driver makes it, leading "\n" bytes skipped
// where a file may have them, pictured by values().
std::string defaultReading(std::string_view text, bool leadingEmptyLines) {
  // Only line feeds are skipped, so a CR or a blank in front still reaches the parser. With the
  // flag set, the text must hold some other byte: if it is empty or all "\n", the search gives
  // npos and substr throws std::out_of_range.
  const std::size_t first =
      leadingEmptyLines ? text.find_first_not_of('\n') : 0;
  node root = parseWhole(text.substr(first));
  return values(&root);
}

TEST(strictProblem, GivesTheDocumentedExample) {
  EXPECT_EQ(
      "trees/fig.txt:1:5: error: expected ',' or ')' after the leaf 3, "
      "found '5'\n"
      "    1 | ((3 5),(2,9))\n"
      "      |     ^\n",
      strictProblem("((3 5),(2,9))", "trees/fig.txt", true).value_or(""));
}

TEST(strictProblem, NamesTheFirstByteThatCannotBelong) {
  struct Case {
    int line;
    // A view with an explicit length is needed for the row with a NUL: built from the bare
    // literal, "(1,\0)" would end after the comma and lose its last two bytes.
    std::string_view text;
    bool leadingEmptyLines;
    std::string message;
  };
  // The printed column counts bytes from 1, while the caret counts what the excerpt shows. In
  // "(1,\r2 3)" the 3 is byte 7, but the CR before it is shown as the four characters \x0d, so the
  // caret stands under column 10. When a text ends too early, one final line end is left out of
  // the place: "((1)\n\n" is reported at 2:1, not 3:1.
  const Case cases[] = {
      // The traps that the default reading takes silently.
      {__LINE__, "(3 5)", false,
       "t:1:4: error: expected ',' or ')' after the leaf 3, found '5'\n"
       "    1 | (3 5)\n"
       "      |    ^\n"},
      {__LINE__, " ((3,5),(2,9))\n", true,
       "t:1:1: error: expected '(' to open the tree, found ' '\n"
       "    1 |  ((3,5),(2,9))\n"
       "      | ^\n"},
      {__LINE__, "(1(2,3)4)", false,
       "t:1:3: error: expected ',' or ')' after the leaf 1, found '('\n"
       "    1 | (1(2,3)4)\n"
       "      |   ^\n"},
      {__LINE__, "((2,3)4)", false,
       "t:1:7: error: expected ',' or ')' after the group, found '4'\n"
       "    1 | ((2,3)4)\n"
       "      |       ^\n"},
      {__LINE__, "((3,5),(2,9)\n", true,
       "t:1:13: error: expected ',' or ')' after the group, found the end "
       "of the text\n"
       "    1 | ((3,5),(2,9)\n"
       "      |             ^\n"
       "t:1:1: note: to match this '('\n"
       "    1 | ((3,5),(2,9)\n"
       "      | ^\n"},
      // Signs.
      {__LINE__, "(--5)", false,
       "t:1:3: error: expected a digit after '-', found '-'\n"
       "    1 | (--5)\n"
       "      |   ^\n"},
      {__LINE__, "(- 5)", false,
       "t:1:3: error: expected a digit after '-', found ' '\n"
       "    1 | (- 5)\n"
       "      |   ^\n"},
      {__LINE__, "(5-)", false,
       "t:1:3: error: expected ',' or ')' after the leaf 5, found '-'\n"
       "    1 | (5-)\n"
       "      |   ^\n"},
      {__LINE__, "(+5)", false,
       "t:1:2: error: expected a leaf, '(' or ')', found '+'\n"
       "    1 | (+5)\n"
       "      |  ^\n"},
      {__LINE__, "(7,-007 8)", false,
       "t:1:9: error: expected ',' or ')' after the leaf -007, found '8'\n"
       "    1 | (7,-007 8)\n"
       "      |         ^\n"},
      // Commas.
      {__LINE__, "(1,)", false,
       "t:1:4: error: expected a leaf or '(' after ',', found ')'\n"
       "    1 | (1,)\n"
       "      |    ^\n"},
      {__LINE__, "(1,,2)", false,
       "t:1:4: error: expected a leaf or '(' after ',', found ','\n"
       "    1 | (1,,2)\n"
       "      |    ^\n"},
      {__LINE__, "(,1)", false,
       "t:1:2: error: expected a leaf, '(' or ')', found ','\n"
       "    1 | (,1)\n"
       "      |  ^\n"},
      // Text after the tree.
      {__LINE__, "(3,5)(7)", false,
       "t:1:6: error: expected only white space after the tree, found a "
       "second tree; a run reads one tree\n"
       "    1 | (3,5)(7)\n"
       "      |      ^\n"},
      {__LINE__, "(3,5))\n", true,
       "t:1:6: error: expected only white space after the tree, found ')'\n"
       "    1 | (3,5))\n"
       "      |      ^\n"},
      {__LINE__, "(3,5) \n x\n", true,
       "t:2:2: error: expected only white space after the tree, found 'x'\n"
       "    2 |  x\n"
       "      |  ^\n"},
      // Other bytes, shown safely with the caret kept under its column.
      {__LINE__, "(1,a)", false,
       "t:1:4: error: expected a leaf or '(' after ',', found 'a'\n"
       "    1 | (1,a)\n"
       "      |    ^\n"},
      {__LINE__, std::string_view("(1,\0)", 5), false,
       "t:1:4: error: expected a leaf or '(' after ',', found '\\x00'\n"
       "    1 | (1,\\x00)\n"
       "      |    ^\n"},
      {__LINE__, "(\xc3\xa9)", false,
       "t:1:2: error: expected a leaf, '(' or ')', found '\\xc3'\n"
       "    1 | (\\xc3\\xa9)\n"
       "      |  ^\n"},
      {__LINE__, "(1,\v2)", false,
       "t:1:4: error: expected a leaf or '(' after ',', found '\\x0b'\n"
       "    1 | (1,\\x0b2)\n"
       "      |    ^\n"},
      {__LINE__, "(1,\f2)", false,
       "t:1:4: error: expected a leaf or '(' after ',', found '\\x0c'\n"
       "    1 | (1,\\x0c2)\n"
       "      |    ^\n"},
      {__LINE__, "(1,\r2 3)", false,  // a CR alone is white space
       "t:1:7: error: expected ',' or ')' after the leaf 2, found '3'\n"
       "    1 | (1,\\x0d2 3)\n"
       "      |          ^\n"},
      {__LINE__, "(1,\t2\t3)", false,  // a tab is shown as a blank
       "t:1:7: error: expected ',' or ')' after the leaf 2, found '3'\n"
       "    1 | (1, 2 3)\n"
       "      |       ^\n"},
      {__LINE__, "(1,\t-\t2)", false,
       "t:1:6: error: expected a digit after '-', found '\\x09'\n"
       "    1 | (1, - 2)\n"
       "      |      ^\n"},
      // Leading empty lines: allowed in a file, not in the word typed.
      {__LINE__, "\n\n(3\n5)\n", true,
       "t:4:1: error: expected ',' or ')' after the leaf 3, found '5'\n"
       "    4 | 5)\n"
       "      | ^\n"},
      {__LINE__, "\n(1)", false,
       "t:1:1: error: expected '(' to open the tree, found '\\x0a'\n"
       "    1 | \n"
       "      | ^\n"},
      {__LINE__, "\n\n \n(1)", true,
       "t:3:1: error: expected '(' to open the tree, found ' '\n"
       "    3 |  \n"
       "      | ^\n"},
      // CR LF: a CR ends no line, so a CR LF empty line is not empty; the
      // CR of a line end is not shown, unless it is the byte found.
      {__LINE__, "\r\n(1)\r\n", true,
       "t:1:1: error: expected '(' to open the tree, found '\\x0d'\n"
       "    1 | \\x0d\n"
       "      | ^\n"},
      {__LINE__, "((3,5),\r\n(2,9)\r\n", true,
       "t:2:6: error: expected ',' or ')' after the group, found the end of "
       "the text\n"
       "    2 | (2,9)\n"
       "      |      ^\n"
       "t:1:1: note: to match this '('\n"
       "    1 | ((3,5),\n"
       "      | ^\n"},
      {__LINE__, "((3,5),\r\n(2 9))\r\n", true,
       "t:2:4: error: expected ',' or ')' after the leaf 2, found '9'\n"
       "    2 | (2 9))\n"
       "      |    ^\n"},
      // Ends too early: just past the last byte, and the "(" left open,
      // the innermost one.
      {__LINE__, "(3,5", false,
       "t:1:5: error: expected ',' or ')' after the leaf 5, found the end "
       "of the text\n"
       "    1 | (3,5\n"
       "      |     ^\n"
       "t:1:1: note: to match this '('\n"
       "    1 | (3,5\n"
       "      | ^\n"},
      {__LINE__, "((1,(2", false,
       "t:1:7: error: expected ',' or ')' after the leaf 2, found the end "
       "of the text\n"
       "    1 | ((1,(2\n"
       "      |       ^\n"
       "t:1:5: note: to match this '('\n"
       "    1 | ((1,(2\n"
       "      |     ^\n"},
      {__LINE__, "((1),(2)", false,
       "t:1:9: error: expected ',' or ')' after the group, found the end "
       "of the text\n"
       "    1 | ((1),(2)\n"
       "      |         ^\n"
       "t:1:1: note: to match this '('\n"
       "    1 | ((1),(2)\n"
       "      | ^\n"},
      {__LINE__, "(\n(", true,
       "t:2:2: error: expected a leaf, '(' or ')', found the end of the "
       "text\n"
       "    2 | (\n"
       "      |  ^\n"
       "t:2:1: note: to match this '('\n"
       "    2 | (\n"
       "      | ^\n"},
      {__LINE__, "(1,\n", true,
       "t:1:4: error: expected a leaf or '(' after ',', found the end of "
       "the text\n"
       "    1 | (1,\n"
       "      |    ^\n"
       "t:1:1: note: to match this '('\n"
       "    1 | (1,\n"
       "      | ^\n"},
      {__LINE__, "((1)\n\n", true,
       "t:2:1: error: expected ',' or ')' after the group, found the end "
       "of the text\n"
       "    2 | \n"
       "      | ^\n"
       "t:1:1: note: to match this '('\n"
       "    1 | ((1)\n"
       "      | ^\n"},
      {__LINE__, "(-", false,
       "t:1:3: error: expected a digit after '-', found the end of the "
       "text\n"
       "    1 | (-\n"
       "      |   ^\n"
       "t:1:1: note: to match this '('\n"
       "    1 | (-\n"
       "      | ^\n"},
      {__LINE__, "", false,
       "t:1:1: error: expected '(' to open the tree, found the end of the "
       "text\n"
       "    1 | \n"
       "      | ^\n"},
      {__LINE__, "\n\n", true,
       "t:2:1: error: expected '(' to open the tree, found the end of the "
       "text\n"
       "    2 | \n"
       "      | ^\n"},
      // Leaves out of range, named as the default reading names them.
      {__LINE__, "(2147483648)", false,
       "t:1:2: error: leaf 2147483648 is out of range: leaves run from "
       "-2147483647 to 2147483647\n"
       "    1 | (2147483648)\n"
       "      |  ^\n"},
      {__LINE__, "(7,-0002147483648)", false,
       "t:1:4: error: leaf -2147483648 is out of range: leaves run from "
       "-2147483647 to 2147483647\n"
       "    1 | (7,-0002147483648)\n"
       "      |    ^\n"},
      {__LINE__, "(3000000000 5)", false,  // the range is checked first
       "t:1:2: error: leaf 3000000000 is out of range: leaves run from "
       "-2147483647 to 2147483647\n"
       "    1 | (3000000000 5)\n"
       "      |  ^\n"},
      {__LINE__, "(123456789012345678901234567890)", false,
       "t:1:2: error: leaf 123456789012345678901234... (30 digits) is out "
       "of range: leaves run from -2147483647 to 2147483647\n"
       "    1 | (123456789012345678901234567890)\n"
       "      |  ^\n"},
      // Line numbers wider than the margin widen it.
      {__LINE__, "\n\n\n\n\n\n\n\n\n(1)x", true,
       "t:10:4: error: expected only white space after the tree, found "
       "'x'\n"
       "   10 | (1)x\n"
       "      |    ^\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    EXPECT_EQ(c.message, messageFor(c.text, c.leadingEmptyLines));
  }
}

// The excerpt of a long line is held to 72 columns, the "..." on a cut side included. The rows
// move the column from one end of the line to the other.
TEST(strictProblem, CutsALongLineAroundTheColumn) {
  struct Case {
    int line;
    std::string text;
    std::string message;
  };
  const std::string leaves = repeat("1,", 60);  // bytes 1 to 120
  // The first row shows 3 + 64 + 5 = 72 columns, with the wrong 3 in column 71. The middle one
  // shows 3 + 32 + 2 + 32 + 3 = 72, with the x in column 37. Where the text ends early, "..." and
  // 68 bytes fill 71 columns and the caret takes the last one.
  const Case cases[] = {
      // Near the end: cut on the left only, the line's end shown.
      {__LINE__, "(" + leaves + "2 3)",
       "t:1:124: error: expected ',' or ')' after the leaf 2, found '3'\n"
       "    1 | ..." +
           repeat(",1", 32) + ",2 3)\n" + "      | " + std::string(70, ' ') +
           "^\n"},
      // In the middle: cut on both sides, the column in the middle.
      {__LINE__, "(" + leaves + "x" + repeat(",1", 60) + ")",
       "t:1:122: error: expected a leaf or '(' after ',', found 'x'\n"
       "    1 | ..." +
           repeat(",1", 16) + ",x" + repeat(",1", 16) + "...\n" + "      | " +
           std::string(36, ' ') + "^\n"},
      // Near the start: cut on the right only.
      {__LINE__, "(x" + repeat(",1", 60) + ")",
       "t:1:2: error: expected a leaf, '(' or ')', found 'x'\n"
       "    1 | (x" +
           repeat(",1", 33) + ",...\n" + "      |  ^\n"},
      // Just past the end of a long line: the caret's column counts.
      {__LINE__, "(" + leaves,
       "t:1:122: error: expected a leaf or '(' after ',', found the end of "
       "the text\n"
       "    1 | ..." +
           repeat("1,", 34) + "\n" + "      | " + std::string(71, ' ') + "^\n" +
           "t:1:1: note: to match this '('\n"
           "    1 | (" +
           repeat("1,", 34) + "...\n" + "      | ^\n"},
      // A byte shown as \xHH takes four columns of the excerpt.
      {__LINE__, "(" + leaves + "\xff" + repeat(",1", 60) + ")",
       "t:1:122: error: expected a leaf or '(' after ',', found '\\xff'\n"
       "    1 | ..." +
           repeat(",1", 15) + ",\\xff" + repeat(",1", 15) + ",...\n" +
           "      | " + std::string(34, ' ') + "^\n"},
      // A line past the depth limit, and the line end of a CR LF line.
      {__LINE__, nested(10001, "5") + "\r\n",
       "t:1:10001: error: groups nest deeper than 10000 levels, the most a "
       "tree may have\n"
       "    1 | ..." +
           std::string(34, '(') + "5" + std::string(31, ')') + "...\n" +
           "      | " + std::string(36, ' ') + "^\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    EXPECT_EQ(c.message, messageFor(c.text, true));
  }
}

// Runs of leaves each followed by "," are read sixteen digits at a time
// where enough text is left; the leaves at their edges, one at a time.
TEST(strictProblem, ReadsLongListsOfLeavesLikeAnyOther) {
  struct Case {
    int line;
    std::string list;   // set at offset 1 between "(" and a long tail
    // Empty when the list is to be accepted.
    std::string found;  // the message's first line after "t:1:"
  };
  // The list starts at column 2, so in "7,12345678 9," the 9 stands at column 13. Leading zeros
  // count neither towards the range nor in the message: 0002147483647 is accepted, and a padded
  // 2147483648 is reported without its zeros.
  const Case cases[] = {
      {__LINE__, "2147483647,-2147483647,0002147483647,1999999999,", ""},
      {__LINE__, "0000000000000000000000001,00000000000000002,", ""},
      {__LINE__, "1,-0,00,12345678,123456789,", ""},
      {__LINE__, "7,2147483648,",
       "4: error: leaf 2147483648 is out of range: leaves run from -2147483647 to "
       "2147483647"},
      {__LINE__, "7,-2147483650,",
       "4: error: leaf -2147483650 is out of range: leaves run from -2147483647 to "
       "2147483647"},
      {__LINE__, "7,3000000000,",
       "4: error: leaf 3000000000 is out of range: leaves run from -2147483647 to "
       "2147483647"},
      {__LINE__, "7,10000000000,",
       "4: error: leaf 10000000000 is out of range: leaves run from -2147483647 to "
       "2147483647"},
      {__LINE__, "7,00000000000000002147483648,",
       "4: error: leaf 2147483648 is out of range: leaves run from -2147483647 to "
       "2147483647"},
      {__LINE__, "7,-,", "5: error: expected a digit after '-', found ','"},
      {__LINE__, "7,8-,", "5: error: expected ',' or ')' after the leaf 8, found '-'"},
      {__LINE__, "7,8 9,",
       "6: error: expected ',' or ')' after the leaf 8, found '9'"},
      {__LINE__, "7,12345678 9,",
       "13: error: expected ',' or ')' after the leaf 12345678, found '9'"},
      {__LINE__, "7,,", "4: error: expected a leaf or '(' after ',', found ','"},
      {__LINE__, "7,+8,", "4: error: expected a leaf or '(' after ',', found '+'"},
  };
  // These 42 bytes leave room after the list for reading sixteen digits at a time. Each list ends
  // in a comma, which the first leaf of the tail needs in front of it.
  const std::string tail = repeat("1,", 20) + "1)";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const std::string text = "(" + c.list + tail;
    const std::string message = messageFor(text, false);
    if (c.found.empty()) {
      EXPECT_EQ("accepted", message);
    } else {
      // Only the first line is compared, because the excerpt would also show the tail. If the text
      // is accepted by mistake, there is no line end, so substr keeps the whole word "accepted"
      // and the failure shows it.
      EXPECT_EQ("t:1:" + c.found,
                message.substr(0, message.find('\n')));
    }
  }
}

TEST(strictProblem, WidensTheMarginForLongLineNumbers) {
  const std::string text = std::string(123456, '\n') + "x";
  EXPECT_EQ(
      "t:123457:1: error: expected '(' to open the tree, found 'x'\n"
      "123457 | x\n"
      "       | ^\n",
      messageFor(text, true));
}

TEST(strictProblem, AcceptsWhiteSpaceInEveryAllowedPlace) {
  struct Case {
    int line;
    std::string_view text;
    bool leadingEmptyLines;
    const char* values;  // the tree read by default, unevaluated
  };
  // A group is pictured with the value it starts from, -2147483648 at even depth and 2147483647 at
  // odd depth, then its children in brackets. So "(())" becomes -2147483648[2147483647], the empty
  // inner group without brackets. A leaf is pictured as its number: -0 is 0 and 007 is 7.
  const Case cases[] = {
      {__LINE__, "( 3 , 5 )", false, "-2147483648[3 5]"},
      {__LINE__, "(\t-3\t,\r\n(\n2 ,9\r\n) , ( ) )\r\n \n\t", true,
       "-2147483648[-3 2147483647[2 9] 2147483647]"},
      {__LINE__, "\n\n\n((1),-0,007)\n", true,
       "-2147483648[2147483647[1] 0 7]"},
      {__LINE__, "((3,5),\r\n(2,9))\r\n", true,
       "-2147483648[2147483647[3 5] 2147483647[2 9]]"},
      {__LINE__, "(2147483647,-2147483647,00000000000002147483647)", false,
       "-2147483648[2147483647 -2147483647 2147483647]"},
      {__LINE__, "(1999999999,-1000000000)", false,
       "-2147483648[1999999999 -1000000000]"},
      {__LINE__, "()", false, "-2147483648"},
      {__LINE__, "(())", false, "-2147483648[2147483647]"},
      {__LINE__, "((((4))))", false,
       "-2147483648[2147483647[-2147483648[2147483647[4]]]]"},
      {__LINE__, "(1) \t\r\n", false, "-2147483648[1]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    EXPECT_EQ("accepted", messageFor(c.text, c.leadingEmptyLines));
    // Being accepted is not enough: the default reading must also build the expected tree from the
    // same text.
    EXPECT_EQ(c.values, defaultReading(c.text, c.leadingEmptyLines));
  }
  // This is the deepest tree allowed; the table of long lines has 10001 levels rejected. The value
  // of a chain of single groups is its one leaf, whichever player moves.
  const std::string deepest = nested(10000, "5");
  EXPECT_EQ(std::nullopt, findStrictProblem(deepest, false));
  EXPECT_EQ(5, evaluate(deepest));
}

TEST(findStrictProblem, KeepsTheOpenGroupOnlyForAnEarlyEnd) {
  // Offsets count from the start of the text, the skipped "\n" included. In "\n((1)" the end is at
  // offset 5, and the inner group has closed by then, so the open group is the outer one, whose
  // "(" is at offset 1.
  const std::optional<strictProblemAt> early =
      findStrictProblem("\n((1)", true);
  ASSERT_TRUE(early.has_value());
  EXPECT_EQ(5u, early->offset);
  EXPECT_EQ(std::optional<std::size_t>(1), early->openAt);
  // The outer group is still open at the x, but here a byte is wrong rather than missing, so no
  // "(" is named.
  const std::optional<strictProblemAt> wrong = findStrictProblem("((1)x", true);
  ASSERT_TRUE(wrong.has_value());
  EXPECT_EQ(4u, wrong->offset);
  EXPECT_EQ(std::nullopt, wrong->openAt);
}

// A random tree written in the plain form with random white space, with
// what the writer knows of it: the values() picture of the tree it writes,
// and where its leaves, commas and groups stand.
struct writtenTree {
  // The offsets below point into this text as written. An insertion or removal moves those behind
  // it, so a test that plants a mistake must work out the new place itself.
  std::string text;
  std::string picture;
  struct leaf {
    std::size_t start, end;  // [start, end), the sign included
  };
  std::vector<leaf> leaves;
  std::vector<std::size_t> commas;
  std::vector<std::size_t> inner;   // the "(" of every group but the root's
  std::vector<std::size_t> closes;  // the ")" of every non-empty group
  std::size_t rootOpen = 0;
  std::size_t rootClose = 0;
};

// Writes random trees that strict reading must accept. write() starts a fresh tree and calls
// group(), which recurses and calls leaf() and white(); they all append to the one member tree.
// Text and picture grow side by side, and an offset is the size of the text just before the byte
// is appended. The generator is not reset between trees, so a seed fixes a whole sequence of them.
class plainWriter {
 public:
  explicit plainWriter(unsigned seed) : rng(seed) {}

  writtenTree write(bool leadingEmptyLines) {
    // Clears the text, picture and offsets of the last tree, which would otherwise mix with the
    // new ones.
    tree = writtenTree();
    // Up to three empty lines. Without the flag the text must begin with "(" itself, as no white
    // space may stand in front.
    if (leadingEmptyLines) tree.text.append(pick(0, 3), '\n');
    tree.rootOpen = tree.text.size();
    group(0, 0);
    // group() ends with the root's ")", so at this moment it is the last byte. Taken after
    // white(), the offset could point at a blank.
    tree.rootClose = tree.text.size() - 1;
    white();
    return tree;
  }

 private:
  int pick(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
  }

  // Called just where white space may stand: after "(" and ",", after a child and after the whole
  // tree. It is not called inside a leaf, where a blank would split the digits or part them from
  // the sign.
  void white() {
    // The four bytes that strict reading takes as white space. \v and \f are rejected, and the
    // trap test uses them for that.
    static constexpr char bytes[] = {' ', '\t', '\r', '\n'};
    if (pick(0, 2) != 0) return;
    for (int n = pick(1, 3); n > 0; --n) tree.text += bytes[pick(0, 3)];
  }

  // Level and depth start at 0 and rise together: level picks the starting value in the picture,
  // depth limits the size. At depths 0 to 3 a group gets up to four children, from 4 on at most
  // one, and at depth 6 only a leaf, so the recursion ends.
  void group(int level, int depth) {
    // The root is left out because a digit before its "(" would itself be the wrong byte, while
    // before an inner "(" it reads as a leaf and the "(" becomes wrong.
    if (depth > 0) tree.inner.push_back(tree.text.size());
    tree.picture += std::to_string(level % 2 == 0 ? INT_MIN : INT_MAX);
    tree.text += '(';
    white();
    const int count = pick(0, depth < 4 ? 4 : 1);
    if (count > 0) tree.picture += '[';
    for (int i = 0; i < count; ++i) {
      if (i > 0) {
        tree.commas.push_back(tree.text.size());
        tree.text += ',';
        white();
        tree.picture += ' ';
      }
      if (pick(0, 3) == 0 && depth < 6) {
        group(level + 1, depth + 1);
      } else {
        leaf();
      }
      white();
    }
    if (count > 0) {
      tree.picture += ']';
      // An empty group's ")" is not kept: a comma put into "()" is wrong itself, while after a
      // child the comma fits and the ")" behind it is wrong.
      tree.closes.push_back(tree.text.size());
    }
    tree.text += ')';
  }

  // Writes the sign, sometimes extra zeros, then the digits, while the picture gets the plain
  // number: -007 in the text is -7 in the picture.
  void leaf() {
    // One leaf in three is drawn from the whole range, the others from 0 to 9 or from 0 to 99999.
    // The largest magnitude is INT_MAX, so both limits, -2147483647 and 2147483647, can occur and
    // the negation below cannot overflow.
    const int magnitude =
        pick(0, 2) == 0 ? pick(0, INT_MAX) : pick(0, pick(0, 1) ? 9 : 99999);
    // A zero may be written as "-0"; the picture then shows 0, since negating the int 0 gives 0.
    const bool negative = pick(0, 2) == 0;
    const std::size_t start = tree.text.size();
    if (negative) tree.text += '-';
    tree.text.append(pick(0, 5) == 0 ? pick(1, 3) : 0, '0');
    tree.text += std::to_string(magnitude);
    tree.leaves.push_back({start, tree.text.size()});
    tree.picture += std::to_string(negative ? -magnitude : magnitude);
  }

  std::mt19937 rng;
  writtenTree tree;
};

// Every plain text is accepted and read by default into the tree it writes.
TEST(strictProblem, AcceptsRandomPlainTextsThatReadAsWritten) {
  // The seed is fixed, so the trees are the same on each run and the number in the trace finds a
  // failing one again.
  plainWriter writer(20261222);
  for (int i = 0; i < 3000; ++i) {
    const bool leadingEmptyLines = i % 2 == 0;
    const writtenTree tree = writer.write(leadingEmptyLines);
    SCOPED_TRACE(testing::Message() << "tree " << i << ": " << tree.text);
    ASSERT_EQ("accepted", messageFor(tree.text, leadingEmptyLines));
    ASSERT_EQ(tree.picture, defaultReading(tree.text, leadingEmptyLines));
  }
}

// Each trap, set into a random plain text, is rejected at its first byte.
TEST(strictProblem, RejectsEachTrapSetIntoRandomPlainTexts) {
  plainWriter writer(7);
  // The places of the traps come from a second generator, so choosing them does not change which
  // trees are written.
  std::mt19937 rng(11);
  // Gives an index from 0 to n - 1. n must not be 0, because n - 1 would wrap round to the largest
  // std::size_t; the cases below rule that out before they call it.
  auto any = [&rng](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  int tried = 0;
  for (int i = 0; i < 3000; ++i) {
    const writtenTree tree = writer.write(true);
    std::string text = tree.text;
    std::size_t expected = 0;
    // The traps take turns, 333 or 334 trees to each. A tree without a place for its trap is left
    // by continue, which goes on with the next i and skips the checks.
    switch (i % 9) {
      case 0: {  // a blank inside a leaf, after its sign or a digit
        // A tree without leaves gets a leaf of length 0, which the length test below then passes
        // over.
        const auto leaf = tree.leaves.empty()
                              ? writtenTree::leaf{0, 0}
                              : tree.leaves[any(tree.leaves.size())];
        if (leaf.end - leaf.start < 2) continue;
        const std::size_t at = leaf.start + 1 + any(leaf.end - leaf.start - 1);
        text.insert(at, " ");
        // From -12 the text becomes "- 12" or "-1 2". After the sign the blank itself is wrong, as
        // a digit must follow. After a digit the blank properly ends the leaf, and the next digit,
        // one further on, is wrong.
        expected = text[at - 1] == '-' ? at : at + 1;
        break;
      }
      case 1:  // a "+" sign
      case 2:  // a second sign
        if (tree.leaves.empty()) continue;
        expected = tree.leaves[any(tree.leaves.size())].start;
        // The first byte of "+5" is wrong at once. In "--5" the first sign is fine and the second
        // is wrong, also when the leaf already had a sign and there are now three.
        text.insert(expected, i % 9 == 1 ? "+" : "--");
        expected += i % 9 == 1 ? 0 : 1;
        break;
      case 3:  // a doubled comma
        if (tree.commas.empty()) continue;
        // The new comma goes right behind the old one: "(1,2)" has its comma at offset 2 and
        // becomes "(1,,2)", wrong at offset 3.
        expected = tree.commas[any(tree.commas.size())] + 1;
        text.insert(expected, ",");
        break;
      case 4:  // a trailing comma
        if (tree.closes.empty()) continue;
        // At first this is the place of the ")". In "(1)" that is offset 2; the comma takes it,
        // and the ")" moves to offset 3, where a leaf or "(" was due.
        expected = tree.closes[any(tree.closes.size())];
        text.insert(expected, ",");
        ++expected;
        break;
      case 5:  // digits next to a group, before its "("
        if (tree.inner.empty()) continue;
        // In "((1))" the inner "(" is at offset 1. The text becomes "(7(1))", where the 7 is a
        // good leaf and the "(" at offset 2 is wrong.
        expected = tree.inner[any(tree.inner.size())];
        text.insert(expected, "7");
        ++expected;
        break;
      case 6:  // text after the tree
        // White space after the tree is allowed, so the first wrong byte is the "(" added behind
        // it.
        expected = text.size();
        text += "(1)";
        break;
      case 7:  // the root's ")" left out
        text.erase(tree.rootClose, 1);
        // Only white space can follow the root's ")", so reading now runs to the end of the text.
        // The offset counts that white space, while a printed place leaves out a final line end.
        expected = text.size();
        break;
      case 8: {  // some other byte in place of a white one
        std::vector<std::size_t> white;
        for (std::size_t at = 0; at < text.size(); ++at) {
          if (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' ||
              text[at] == '\n') {
            white.push_back(at);
          }
        }
        if (white.empty()) continue;
        // None of these can stand where white space stood. Digits, "-" and the tree's own
        // punctuation are not among them, as one could fit by chance: "( 3)" would turn into the
        // plain "(-3)".
        static constexpr char others[] = {'a',  '+',    ';',    '\0',  '\v',
                                          '\f', '\x7f', '\x80', '\xff'};
        expected = white[any(white.size())];
        text[expected] = others[any(sizeof others)];
        break;
      }
    }
    ++tried;
    SCOPED_TRACE(testing::Message() << "trap " << i % 9 << " in " << text);
    const std::optional<strictProblemAt> problem =
        findStrictProblem(text, true);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(expected, problem->offset);
    // Trap 7 alone ends the text too early, so it alone names an open group. The inner groups have
    // all closed by then, which leaves the root's "(".
    EXPECT_EQ(
        i % 9 == 7 ? std::optional<std::size_t>(tree.rootOpen) : std::nullopt,
        problem->openAt);
  }
  // Keeps the test from passing with little checked, should the trees come to offer too few places
  // for the traps.
  EXPECT_GT(tried, 2000);
}

// The limits are the default reading's own: the same words, with a place.
TEST(strictProblem, NamesTheLimitsInTheDefaultRunsWords) {
  struct Case {
    int line;
    std::string text;
    std::string place;
  };
  const Case cases[] = {
      {__LINE__, "(2147483648)", "1:2"},
      {__LINE__, "(-00002147483648)", "1:2"},
      {__LINE__, "(1," + std::string(40, '9') + ")", "1:4"},
      {__LINE__, nested(10001, "5"), "1:10001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    std::istringstream plainIn(c.text);
    std::ostringstream plainOut;
    std::ostringstream plainErr;
    // Without --strict the same text must fail too, with status 1 and a message that begins with
    // "tarvok: ". What follows that prefix is what the strict message must repeat after its place.
    ASSERT_EQ(1, run({"tarvok"}, plainIn, plainOut, plainErr));
    const std::string words =
        plainErr.str().substr(std::string("tarvok: ").size());

    std::istringstream in(c.text);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(1, run({"tarvok", "--strict"}, in, out, err));
    // --strict changes only the reading: the prompt stays where it goes.
    EXPECT_EQ("Please input a tree: ", out.str());
    const std::string message = err.str();
    // The words still end in their line feed, so the first line is taken with its own, hence the +
    // 1. The excerpt behind it is not compared.
    EXPECT_EQ("<stdin>:" + c.place + ": error: " + words,
              message.substr(0, message.find('\n') + 1));
  }
}

// Adds nothing to programTest; it gives the tests that run the built program a name of their own
// and, from the base, their directory.
class strictBinary : public programTest {};

TEST_F(strictBinary, StopsAtTheFirstProblemWithNothingOnStandardOutput) {
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string input;
    // The content of tarvok_data.txt, which -f reads; without a value the file does not exist for
    // that row.
    std::optional<std::string> dataFile;
    int status;
    std::string out;
    std::string err;
  };
  // The lenient reading drops the blank and joins 3 and 5 into 35. The groups are then worth 35
  // and 2, and the root takes the larger.
  const std::string figure =
      "tarvok_data.txt:1:5: error: expected ',' or ')' after the leaf 3, "
      "found '5'\n"
      "    1 | ((3 5),(2,9))\n"
      "      |     ^\n"
      "tarvok_data.txt:1:5: note: with --lenient, this text is read "
      "leniently and gives 35\n";
  // Status 0 goes with a value, 1 with a text that is missing or rejected and 2 with an unknown
  // option. A rejected file leaves standard output empty; a rejected typed tree leaves just the
  // prompt there. The note on lenient reading is absent for the leaf out of range, which the
  // default reading rejects too.
  const Case cases[] = {
      {__LINE__, {"--strict", "-f"}, "", "((3 5),(2,9))\n", 1, "", figure},
      {__LINE__, {"-f", "--strict"}, "", "((3 5),(2,9))\n", 1, "", figure},
      {__LINE__, {"-f"}, "", "((3 5),(2,9))\n", 0, "35\n", ""},  // as ever
      {__LINE__,
       {"--strict", "-f"},
       "",
       "\n\n((3,5),\r\n(2,9))\r\n",
       0,
       "3\n",
       ""},
      {__LINE__,
       {"--strict", "-f"},
       "",
       " ((3,5),(2,9))\n",
       1,
       "",
       "tarvok_data.txt:1:1: error: expected '(' to open the tree, found "
       "' '\n"
       "    1 |  ((3,5),(2,9))\n"
       "      | ^\n"
       "tarvok_data.txt:1:1: note: with --lenient, this text is read "
       "leniently and gives 5\n"},
      {__LINE__, {"-f"}, "", " ((3,5),(2,9))\n", 0, "5\n", ""},
      {__LINE__,
       {"--strict", "-f"},
       "",
       "(2147483648)",
       1,
       "",
       "tarvok_data.txt:1:2: error: leaf 2147483648 is out of range: "
       "leaves run from -2147483647 to 2147483647\n"
       "    1 | (2147483648)\n"
       "      |  ^\n"},
      {__LINE__,
       {"--strict", "-f"},
       "",
       nested(10000, "5") + "\n",
       0,
       "5\n",
       ""},
      {__LINE__,
       {"--strict", "-f"},
       "",
       std::nullopt,
       1,
       "",
       "File not found, or could not be opened.\n"},
      {__LINE__,
       {"--strict", "-f"},
       "",
       "\n",
       1,
       "",
       "tarvok: tarvok_data.txt holds no tree\n"},
      {__LINE__,
       {"--strict"},
       "((3,5),(2,9))\n",
       std::nullopt,
       0,
       "Please input a tree: 3\n",
       ""},
      {__LINE__,
       {"--strict"},
       "(1(2,3)4)\n",
       std::nullopt,
       1,
       "Please input a tree: ",
       "<stdin>:1:3: error: expected ',' or ')' after the leaf 1, found "
       "'('\n"
       "    1 | (1(2,3)4)\n"
       "      |   ^\n"
       "<stdin>:1:3: note: with --lenient, this text is read leniently and "
       "gives 14\n"},
      // The word ends at the blank.
      {__LINE__,
       {"--strict"},
       "  (3, 5)\n",
       std::nullopt,
       1,
       "Please input a tree: ",
       "<stdin>:1:4: error: expected a leaf or '(' after ',', found the end "
       "of the text\n"
       "    1 | (3,\n"
       "      |    ^\n"
       "<stdin>:1:1: note: to match this '('\n"
       "    1 | (3,\n"
       "      | ^\n"
       "<stdin>:1:4: note: the tree ended at this blank, and the rest of the "
       "line was not read; type the tree without blanks\n"
       "    1 | (3, 5)\n"
       "      |    ^\n"
       "<stdin>:1:4: note: with --lenient, this text is read leniently and "
       "gives 3\n"},
      // Only blanks after it on the line: no more to say.
      {__LINE__,
       {"--strict"},
       "(3, \t\r\n5)\n",
       std::nullopt,
       1,
       "Please input a tree: ",
       "<stdin>:1:4: error: expected a leaf or '(' after ',', found the end "
       "of the text\n"
       "    1 | (3,\n"
       "      |    ^\n"
       "<stdin>:1:1: note: to match this '('\n"
       "    1 | (3,\n"
       "      | ^\n"
       "<stdin>:1:4: note: with --lenient, this text is read leniently and "
       "gives 3\n"},
      {__LINE__,
       {"--strict"},
       "",
       std::nullopt,
       1,
       "Please input a tree: ",
       "tarvok: no tree given on standard input\n"},
      {__LINE__,
       {"--strict", "-x"},
       "",
       std::nullopt,
       2,
       "",
       unknownArgument("-x")},
      // A named file goes by its path as given, standard input read whole
      // by <stdin>; both may begin with empty lines.
      {__LINE__,
       {"--strict", "trees/fig.txt"},
       "",
       std::nullopt,
       1,
       "",
       "trees/fig.txt:2:4: error: expected ',' or ')' after the leaf 2, "
       "found '9'\n"
       "    2 | (2 9))\n"
       "      |    ^\n"
       "trees/fig.txt:2:4: note: with --lenient, this text is read leniently "
       "and gives 29\n"},
      // FILE reads strictly without the option too, and leniently with
      // --lenient alone.
      {__LINE__,
       {"trees/fig.txt"},
       "",
       std::nullopt,
       1,
       "",
       "trees/fig.txt:2:4: error: expected ',' or ')' after the leaf 2, "
       "found '9'\n"
       "    2 | (2 9))\n"
       "      |    ^\n"
       "trees/fig.txt:2:4: note: with --lenient, this text is read leniently "
       "and gives 29\n"},
      {__LINE__,
       {"--lenient", "trees/fig.txt"},
       "",
       std::nullopt,
       0,
       "29\n",
       ""},
      {__LINE__,
       {"-", "--strict"},
       "\n\n((3,5),(2,9)) x\n",
       std::nullopt,
       1,
       "",
       "<stdin>:3:15: error: expected only white space after the tree, found "
       "'x'\n"
       "    3 | ((3,5),(2,9)) x\n"
       "      |               ^\n"
       "<stdin>:3:15: note: with --lenient, this text is read leniently and "
       "gives 3\n"},
      {__LINE__,
       {"--strict", "-"},
       "\n((3,5),\n(2,9))\n",
       std::nullopt,
       0,
       "3\n",
       ""},
      // With the other options: the check comes first, and a plain text
      // gets the output asked for.
      {__LINE__,
       {"--json", "--strict", "-"},
       "( (1) ,\t(2) )\n",
       std::nullopt,
       0,
       "{\"value\": 2, \"best_moves\": [2], \"move_values\": [1, 2], "
       "\"line\": [{\"move\": 2, \"value\": 2}, {\"move\": 1, \"value\": "
       "2}], \"positions\": 5, \"leaves\": 2, \"height\": 2, "
       "\"alpha_beta\": {\"value\": 2, \"visited\": 5, \"leaves_visited\": "
       "2, \"pruned\": []}}\n",
       ""},
      {__LINE__,
       {"--explain", "--strict", "-"},
       "((1),(),)",
       std::nullopt,
       1,
       "",
       "<stdin>:1:9: error: expected a leaf or '(' after ',', found ')'\n"
       "    1 | ((1),(),)\n"
       "      |         ^\n"
       "<stdin>:1:9: note: with --lenient, this text is read leniently and "
       "gives 2147483647\n"},
  };
  std::filesystem::create_directories(directory / "trees");
  std::ofstream(directory / "trees" / "fig.txt") << "((3,5),\n(2 9))\n";
  const std::filesystem::path dataPath = directory / "tarvok_data.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    // Clears the file of the row before, so that a row without one finds none.
    std::filesystem::remove(dataPath);
    // The unnamed stream is closed at the end of the statement, so the file is complete before the
    // program starts.
    if (c.dataFile) std::ofstream(dataPath, std::ios::binary) << *c.dataFile;
    const binaryRun done = runBinary(directory, c.args, c.input);
    EXPECT_EQ(c.status, done.status);
    EXPECT_EQ(c.out, done.out);
    EXPECT_EQ(c.err, done.err);
  }
}

// What people type by mistake, named with what was meant. Each text is
// given as a FILE, as "-" and typed at the prompt with --strict, under a
// locale whose character set is not UTF-8, so that the excerpt shows bytes
// outside ASCII as \xHH. `column` is where the error stands on line 1;
// `lenient` the value of the note, empty when there is none.
TEST_F(strictBinary, NamesWhatPeopleTypeByMistake) {
  struct Case {
    int line;
    std::string text;
    std::string message;  // after "NAME:1:COLUMN: error: "
    int column;
    std::string source;  // the excerpt's source line, after "    1 | "
    std::string lenient;
  };
  // Some literals are split because a \x escape takes all the hex digits that follow: "\x925"
  // would be one escape, while "\x92" "5" is the last byte of the minus sign and then a 5. Lenient
  // values come from what is left once the odd bytes are dropped, so "(1.5,2)" is read as 15 and 2
  // and gives 15.
  const Case cases[] = {
      {__LINE__, "\xef\xbb\xbf(1,2)",
       "expected '(' to open the tree, found a UTF-8 byte-order mark "
       "(U+FEFF); save the text without it",
       1, "\\xef\\xbb\\xbf(1,2)", "1"},
      {__LINE__, "(\xe2\x88\x92" "5,2)",
       "expected a leaf, '(' or ')', found U+2212 MINUS SIGN; did you mean "
       "'-'?",
       2, "(\\xe2\\x88\\x925,2)", "5"},
      {__LINE__, "(3,\xe2\x80\x93" "5)",
       "expected a leaf or '(' after ',', found U+2013 EN DASH; did you mean "
       "'-'?",
       4, "(3,\\xe2\\x80\\x935)", "5"},
      {__LINE__, "(\xe2\x80\x94" "1)",
       "expected a leaf, '(' or ')', found U+2014 EM DASH; did you mean '-'?",
       2, "(\\xe2\\x80\\x941)", "1"},
      {__LINE__, "(3,\xc2\xa0" "5)",
       "expected a leaf or '(' after ',', found U+00A0 NO-BREAK SPACE; did "
       "you mean ' '?",
       4, "(3,\\xc2\\xa05)", "5"},
      {__LINE__, "(3,\xe2\x80\xaf" "5)",
       "expected a leaf or '(' after ',', found U+202F NARROW NO-BREAK "
       "SPACE; did you mean ' '?",
       4, "(3,\\xe2\\x80\\xaf5)", "5"},
      {__LINE__, "(3\xe3\x80\x80" "5)",
       "expected ',' or ')' after the leaf 3, found U+3000 IDEOGRAPHIC "
       "SPACE; did you mean ' '?",
       3, "(3\\xe3\\x80\\x805)", "35"},
      {__LINE__, "(\xef\xbc\x88" "1,2\xef\xbc\x89)",
       "expected a leaf, '(' or ')', found U+FF08 FULLWIDTH LEFT "
       "PARENTHESIS; did you mean '('?",
       2, "(\\xef\\xbc\\x881,2\\xef\\xbc\\x89)", "2"},
      {__LINE__, "(1,2\xef\xbc\x89",
       "expected ',' or ')' after the leaf 2, found U+FF09 FULLWIDTH RIGHT "
       "PARENTHESIS; did you mean ')'?",
       5, "(1,2\\xef\\xbc\\x89", "1"},
      {__LINE__, "(1\xef\xbc\x8c" "2)",
       "expected ',' or ')' after the leaf 1, found U+FF0C FULLWIDTH COMMA; "
       "did you mean ','?",
       3, "(1\\xef\\xbc\\x8c2)", "12"},
      {__LINE__, "(1\xe3\x80\x81" "2)",
       "expected ',' or ')' after the leaf 1, found U+3001 IDEOGRAPHIC "
       "COMMA; did you mean ','?",
       3, "(1\\xe3\\x80\\x812)", "12"},
      {__LINE__, "[[3,5],[2,9]]",
       "expected '(' to open the tree, found '['; did you mean '('?", 1,
       "[[3,5],[2,9]]", "5"},
      {__LINE__, "((3,5],(2,9))",
       "expected ',' or ')' after the leaf 5, found ']'; did you mean ')'?",
       6, "((3,5],(2,9))", "3"},
      {__LINE__, "({3,5},(2,9))",
       "expected a leaf, '(' or ')', found '{'; did you mean '('?", 2,
       "({3,5},(2,9))", "5"},
      {__LINE__, "((3,5}",
       "expected ',' or ')' after the leaf 5, found '}'; did you mean ')'?",
       6, "((3,5}", "3"},
      {__LINE__, "(1.5,2)",
       "expected ',' or ')' after the leaf 1, found '.'; leaves are whole "
       "numbers",
       3, "(1.5,2)", "15"},
      {__LINE__, "(3,.5)",
       "expected a leaf or '(' after ',', found '.'; leaves are whole "
       "numbers",
       4, "(3,.5)", "5"},
      {__LINE__, "(1e3,2)",
       "expected ',' or ')' after the leaf 1, found 'e'; leaves are whole "
       "numbers, written without an exponent",
       3, "(1e3,2)", "13"},
      {__LINE__, "(2E-1,2)",
       "expected ',' or ')' after the leaf 2, found 'E'; leaves are whole "
       "numbers, written without an exponent",
       3, "(2E-1,2)", "2"},
      {__LINE__, "(1,2)(3,4)",
       "expected only white space after the tree, found a second tree; a "
       "run reads one tree",
       6, "(1,2)(3,4)", "2"},
      // Near misses that name nothing more: a dot away from digits, an "e"
      // that is no exponent, a character outside the table.
      {__LINE__, "(1,2).", "expected only white space after the tree, found '.'",
       6, "(1,2).", "2"},
      {__LINE__, "(1ex)", "expected ',' or ')' after the leaf 1, found 'e'",
       3, "(1ex)", "1"},
      {__LINE__, "(\xc3\xa9)", "expected a leaf, '(' or ')', found '\\xc3'",
       2, "(\\xc3\\xa9)", "-2147483648"},
  };
  std::ofstream(directory / "t.txt", std::ios::binary) << "";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    std::ofstream(directory / "t.txt", std::ios::binary) << c.text << "\n";
    // The three ways of giving the text differ only in the name shown, so the rest of the message
    // is built once from the row.
    auto expected = [&](const std::string& name) {
      const std::string place = name + ":1:" + std::to_string(c.column);
      std::string err = place + ": error: " + c.message + "\n    1 | " +
                        c.source + "\n      | ";
      // The caret under the column: each \xHH takes four.
      std::size_t width = 0;
      // byte counts the bytes of the text from 1, while i walks the source line that shows them.
      // For column 4 of "(3,.5)" three plain characters are passed, and the caret gets three
      // blanks. This works because no row has a backslash in its text.
      std::size_t byte = 1;
      for (std::size_t i = 0; byte < static_cast<std::size_t>(c.column); ++byte) {
        const bool hex = c.source.compare(i, 2, "\\x") == 0;
        width += hex ? 4 : 1;
        i += hex ? 4 : 1;
      }
      err += std::string(width, ' ') + "^\n";
      if (!c.lenient.empty()) {
        err += place + ": note: with --lenient, this text is read leniently "
                       "and gives " + c.lenient + "\n";
      }
      return err;
    };
    // LC_ALL overrides the other locale variables, so the result does not depend on the locale of
    // the machine running the test.
    const std::vector<std::string> cLocale = {"LC_ALL=C"};
    const binaryRun named =
        runProgram(directory, {{"t.txt"}, std::nullopt, {}, output::captured,
                               cLocale});
    EXPECT_EQ(1, named.status);
    EXPECT_EQ("", named.out);
    EXPECT_EQ(expected("t.txt"), named.err);
    const binaryRun whole = runProgram(
        directory, {{"-"}, c.text + "\n", {}, output::captured, cLocale});
    EXPECT_EQ(expected("<stdin>"), whole.err);
    // The prompt reads one word, which ends at a blank. No text here holds an ASCII blank, so the
    // word is the whole text and the message matches the one for "-".
    const binaryRun typed = runProgram(
        directory, {{"--strict"}, c.text + "\n", {}, output::captured, cLocale});
    EXPECT_EQ("Please input a tree: ", typed.out);
    EXPECT_EQ(expected("<stdin>"), typed.err);
  }
}

// Under a UTF-8 locale a named character stands in the excerpt as itself,
// the caret under it, a full-width one taking two columns; bytes that are
// not such a character stay \xHH.
TEST_F(strictBinary, ShowsNamedCharactersAsThemselvesUnderUtf8) {
  struct Case {
    int line;
    std::string text;
    std::string excerpt;  // the two lines after the error's own
  };
  // In the cut line "(x" takes 2 columns, the 33 full-width commas 66 and the "..." 3, which makes
  // 71. One comma more would need 73, over the 72 allowed.
  const Case cases[] = {
      {__LINE__, "(\xe2\x88\x92" "5,2)",
       "    1 | (\xe2\x88\x92" "5,2)\n      |  ^\n"},
      {__LINE__, "(\xe2\x88\x92" "5,\xe2\x88\x92" "2 3)",
       "    1 | (\xe2\x88\x92" "5,\xe2\x88\x92" "2 3)\n      |  ^\n"},
      {__LINE__, "(1,\xc2\xa0\xef\xbc\x88" "2)",
       "    1 | (1,\xc2\xa0\xef\xbc\x88" "2)\n      |    ^\n"},
      // Full-width characters after the caret, and one under it.
      {__LINE__, "(1,\xef\xbc\x88" "2,3 4)",
       "    1 | (1,\xef\xbc\x88" "2,3 4)\n      |    ^\n"},
      {__LINE__, "((1)\xef\xbc\x8c" "2 3)",
       "    1 | ((1)\xef\xbc\x8c" "2 3)\n      |     ^\n"},
      {__LINE__, "(1 \xef\xbc\x8c" "2)",
       "    1 | (1 \xef\xbc\x8c" "2)\n      |    ^\n"},
      // A long line is cut by columns, a full-width character taking two:
      // 33 of them fill the 72 columns with "(x" and the "...".
      {__LINE__, "(x" + repeat("\xef\xbc\x8c", 40) + ")",
       "    1 | (x" + repeat("\xef\xbc\x8c", 33) + "...\n      |  ^\n"},
      // é is no named character; a lone \xe2 is not UTF-8.
      {__LINE__, "(\xc3\xa9)", "    1 | (\\xc3\\xa9)\n      |  ^\n"},
      {__LINE__, "(\xe2" "5)", "    1 | (\\xe25)\n      |  ^\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const binaryRun done = runProgram(
        directory,
        {{"-"}, c.text, {}, output::captured, {"LC_ALL=C.UTF-8"}});
    EXPECT_EQ(1, done.status);
    const std::size_t first = done.err.find('\n') + 1;
    // Steps over two more line ends, so this is the offset just past the third line. The part from
    // first to here is the source line and the caret line, without any notes that follow.
    const std::size_t third = done.err.find('\n', done.err.find('\n', first) + 1) + 1;
    EXPECT_EQ(c.excerpt, done.err.substr(first, third - first)) << done.err;
  }
  // The same bytes under the C locale: \xHH.
  const binaryRun plain = runProgram(
      directory,
      {{"-"}, "(\xe2\x88\x92" "5,2)", {}, output::captured, {"LC_ALL=C"}});
  EXPECT_NE(std::string::npos,
            plain.err.find("    1 | (\\xe2\\x88\\x925,2)\n      |  ^\n"));
}

// Every positioned line of a rejection reads as a GCC diagnostic, and an
// editor's error list reads its file, line and column: Vim's default
// errorformat, through :cgetfile.
TEST_F(strictBinary, EditorsReadEveryErrorAndNote) {
  std::filesystem::create_directories(directory / "trees");
  std::ofstream(directory / "trees" / "fig.txt")
      << "((3,12,8),\n(2,4,6),\n(14,5 2)\n";
  const binaryRun done =
      runProgram(directory, {{"trees/fig.txt"}, std::nullopt, {}});
  ASSERT_EQ(1, done.status);
  // ^([^:]+):([0-9]+):([0-9]+): (error|note): (.+)$, its first four
  // groups joined by ":"; empty if the line does not match.
  auto diagnostic = [](const std::string& line) {
    std::string fields;
    std::size_t at = 0;
    // The file, the line and the column each end at a colon. A missing colon or an empty field
    // means no match.
    for (int field = 0; field < 3; ++field) {
      const std::size_t colon = line.find(':', at);
      if (colon == std::string::npos || colon == at) return std::string();
      const std::string part = line.substr(at, colon - at);
      // The line and the column must be digits only; the file name may hold anything but a colon.
      if (field > 0 && part.find_first_not_of("0123456789") !=
                           std::string::npos) {
        return std::string();
      }
      fields += part + ":";
      at = colon + 1;
    }
    for (const char* kind : {"error", "note"}) {
      const std::string head = std::string(" ") + kind + ": ";
      if (line.compare(at, head.size(), head) == 0 &&
          line.size() > at + head.size()) {
        return fields + kind;
      }
    }
    return std::string();
  };
  std::vector<std::string> places;
  std::istringstream lines(done.err);
  for (std::string line; std::getline(lines, line);) {
    // Excerpt lines begin with a blank, because line numbers this small are padded on the left to
    // five columns.
    if (line.compare(0, 1, " ") == 0) continue;  // the excerpts
    const std::string place = diagnostic(line);
    ASSERT_NE("", place) << line;
    places.push_back(place);
  }
  const std::vector<std::string> expected = {
      "trees/fig.txt:3:7:error", "trees/fig.txt:3:7:note"};
  EXPECT_EQ(expected, places);

  // An unfinished group adds the note of its "(": three entries.
  std::ofstream(directory / "open.txt") << "((1,2),\n(3\n";
  const binaryRun open = runProgram(directory, {{"open.txt"}, std::nullopt, {}});
  std::ofstream(directory / "errors.txt") << done.err << open.err;
  const std::filesystem::path script = directory / "list.vim";
  // Resets errorformat to Vim's default, loads the messages into the quickfix list and writes
  // file, line and column of each valid entry. Lines that match no format, such as the excerpts,
  // are not valid and stay out.
  std::ofstream(script)
      << "set errorformat&\n"
         "cgetfile errors.txt\n"
         "let found = []\n"
         "for e in getqflist()\n"
         "  if e.valid\n"
         "    call add(found, bufname(e.bufnr) . ':' . e.lnum . ':' . e.col)\n"
         "  endif\n"
         "endfor\n"
         "call writefile(found, 'found.txt')\n"
         "qall!\n";
  // Changing directory first lets the script use bare file names. -u NONE and -i NONE keep the
  // user's settings out, and with input from /dev/null Vim does not wait for keys. The path stands
  // in single quotes, so it must not hold one.
  const std::string command = "cd '" + directory.string() +
                              "' && vim -es -N -u NONE -i NONE -S list.vim "
                              "</dev/null >/dev/null 2>&1";
  // The && makes the status 0 only if both the cd and Vim succeed.
  ASSERT_EQ(0, std::system(command.c_str()))
      << "vim did not run: scripts/test installs vim-nox";
  EXPECT_EQ(
      "trees/fig.txt:3:7\n"
      "trees/fig.txt:3:7\n"
      "open.txt:2:3\n"
      "open.txt:2:1\n"
      "open.txt:2:3\n",
      fileText(directory / "found.txt"));
}

}  // namespace
