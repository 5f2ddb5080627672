// The source line of a strict reading message: shown whole wherever it fits
// in 80 columns with its margin, which widens for long line numbers, else
// cut around the column; a tab one column, and a CR shown as \x0d when it
// is the byte the message is about.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "reading/reading.h"
#include "support/tree_helpers.h"

namespace {

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

std::string messageFor(std::string_view text, bool leadingEmptyLines) {
  return strictProblem(text, "t", leadingEmptyLines).value_or("accepted");
}

// The excerpt's two lines, after the message's first.
std::string excerptOf(std::string_view text, bool leadingEmptyLines = true) {
  const std::string message = messageFor(text, leadingEmptyLines);
  const std::size_t first = message.find('\n');
  const std::size_t third = message.find('\n', message.find('\n', first + 1) + 1);
  return message.substr(first + 1, third - first);
}

TEST(strictProblem, CutsALongLineAroundTheColumn) {
  struct Case {
    int line;
    std::string text;
    std::string message;
  };
  const std::string leaves = repeat("1,", 60);  // bytes 1 to 120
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

TEST(strictProblem, WidensTheMarginForLongLineNumbers) {
  const std::string text = std::string(123456, '\n') + "x";
  EXPECT_EQ(
      "t:123457:1: error: expected '(' to open the tree, found 'x'\n"
      "123457 | x\n"
      "       | ^\n",
      messageFor(text, true));
}

TEST(strictExcerpt, ShowsALineWholeWhereItFitsWithTheMargin) {
  struct Case {
    int line;
    std::string text;
    std::string excerpt;
  };
  // "(1 1," and 65 digits, ")": 71 columns, 79 with the margin.
  const std::string digits65(65, '2');
  const std::string line72 = "(1 1," + std::string(66, '2') + ")";
  const Case cases[] = {
      {__LINE__, "(1 1," + digits65 + ")",
       "    1 | (1 1," + digits65 + ")\n      |    ^\n"},
      // 72 columns fill the 80 exactly.
      {__LINE__, line72, "    1 | " + line72 + "\n      |    ^\n"},
      // 73 do not: cut on the right, as much shown as fits.
      {__LINE__, line72.substr(0, 71) + "2)",
       "    1 | (1 1," + std::string(64, '2') + "...\n      |    ^\n"},
      // 72 with the caret past the end: the caret's column is the 81st.
      {__LINE__, "(" + repeat("1,", 35) + "1",
       "    1 | ..." + repeat(",1", 34) + "\n      | " + std::string(71, ' ') +
           "^\n"},
      // 71 with the caret past the end: the caret's column is the 80th.
      {__LINE__, "(" + repeat("1,", 35),
       "    1 | (" + repeat("1,", 35) + "\n      | " + std::string(71, ' ') +
           "^\n"},
      // 72 before a CR LF, the CR hidden.
      {__LINE__, line72 + "\r\n", "    1 | " + line72 + "\n      |    ^\n"},
      {__LINE__, std::string(66, 'a') + "(4 ,\t(\r\n",
       "    1 | " + std::string(66, 'a') + "(4 , (\n      | ^\n"},
      // A tab takes one column, shown as a blank.
      {__LINE__, "(" + std::string(30, '\t') + "1 1)\n",
       "    1 | (" + std::string(30, ' ') + "1 1)\n      | " +
           std::string(33, ' ') + "^\n"},
      {__LINE__, "(" + std::string(66, '\t') + "1 1)",
       "    1 | (" + std::string(66, ' ') + "1 1)\n      | " +
           std::string(69, ' ') + "^\n"},
      // A byte shown as \xHH takes its four.
      {__LINE__, "(1 1," + std::string(62, '2') + "\xff)",
       "    1 | (1 1," + std::string(62, '2') + "\\xff)\n      |    ^\n"},
      {__LINE__, "(1 1," + std::string(63, '2') + "\xff)",
       "    1 | (1 1," + std::string(63, '2') + "...\n      |    ^\n"},
      {__LINE__, "(1 1," + std::string(63, '2') + "\xff",
       "    1 | (1 1," + std::string(63, '2') + "\\xff\n      |    ^\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    EXPECT_EQ(c.excerpt, excerptOf(c.text));
  }
}

TEST(strictExcerpt, LeavesLessRoomUnderAWiderMargin) {
  // Line 123457: a margin of 9 columns leaves 71 for the line.
  const std::string lines(123456, '\n');
  const std::string fits = "(1 1," + std::string(65, '2') + ")";
  EXPECT_EQ("123457 | " + fits + "\n       |    ^\n",
            excerptOf("(\n" + lines.substr(1) + fits + "\n)"));
  const std::string wide = "(1 1," + std::string(66, '2') + ")";
  EXPECT_EQ("123457 | (1 1," + std::string(63, '2') + "...\n       |    ^\n",
            excerptOf("(\n" + lines.substr(1) + wide + "\n)"));
}

TEST(strictExcerpt, ShowsACarriageReturnOnlyWhereItIsTheProblem) {
  struct Case {
    int line;
    std::string text;
    bool leadingEmptyLines;
    std::string message;
  };
  const Case cases[] = {
      // The CR of a leading CR LF, where the "(" should be.
      {__LINE__, "\r\n(1)\r\n", true,
       "t:1:1: error: expected '(' to open the tree, found '\\x0d'\n"
       "    1 | \\x0d\n"
       "      | ^\n"},
      {__LINE__, "\n\n\r\n(1)\r\n", true,
       "t:3:1: error: expected '(' to open the tree, found '\\x0d'\n"
       "    3 | \\x0d\n"
       "      | ^\n"},
      {__LINE__, "\r", false,
       "t:1:1: error: expected '(' to open the tree, found '\\x0d'\n"
       "    1 | \\x0d\n"
       "      | ^\n"},
      // The CR of a line end elsewhere stays hidden.
      {__LINE__, "(x\r\n1)", true,
       "t:1:2: error: expected a leaf, '(' or ')', found 'x'\n"
       "    1 | (x\n"
       "      |  ^\n"},
      {__LINE__, "(1 2\r\n", true,
       "t:1:4: error: expected ',' or ')' after the leaf 1, found '2'\n"
       "    1 | (1 2\n"
       "      |    ^\n"},
      // The end of a text that closes with CR LF: past the line, the CR not
      // shown.
      {__LINE__, "(1\r\n", true,
       "t:1:3: error: expected ',' or ')' after the leaf 1, found the end "
       "of the text\n"
       "    1 | (1\n"
       "      |   ^\n"
       "t:1:1: note: to match this '('\n"
       "    1 | (1\n"
       "      | ^\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    EXPECT_EQ(c.message, messageFor(c.text, c.leadingEmptyLines));
  }
}

}  // namespace
