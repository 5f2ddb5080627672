#include "reading/reading.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/reading_helpers.h"
#include "support/tree_helpers.h"
#include "tree/tree.h"

namespace {

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// What strict reading writes for `text` under the name "t", or "accepted".
std::string messageFor(std::string_view text, bool leadingEmptyLines) {
  return strictProblem(text, "t", leadingEmptyLines).value_or("accepted");
}

// The default reading as the driver makes it, leading "\n" bytes skipped
// where a file may have them, pictured by values().
std::string defaultReading(std::string_view text, bool leadingEmptyLines) {
  const std::size_t first =
      leadingEmptyLines ? text.find_first_not_of('\n') : 0;
  node root = parseWhole(text.substr(first));
  return values(&root);
}

// The root's minimax value of `text`, read by the real reader as the
// driver reads it.
int evaluateRead(std::string_view text) {
  node root = parseWhole(text);
  minmax(&root);
  return root.getValue();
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
    std::string_view text;
    bool leadingEmptyLines;
    std::string message;
  };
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

// Runs of leaves each followed by "," are read sixteen digits at a time
// where enough text is left; the leaves at their edges, one at a time.
TEST(strictProblem, ReadsLongListsOfLeavesLikeAnyOther) {
  struct Case {
    int line;
    std::string list;   // set at offset 1 between "(" and a long tail
    std::string found;  // the message's first line after "t:1:"
  };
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
  const std::string tail = repeat("1,", 20) + "1)";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const std::string text = "(" + c.list + tail;
    const std::string message = messageFor(text, false);
    if (c.found.empty()) {
      EXPECT_EQ("accepted", message);
    } else {
      EXPECT_EQ("t:1:" + c.found,
                message.substr(0, message.find('\n')));
    }
  }
}

TEST(strictProblem, AcceptsWhiteSpaceInEveryAllowedPlace) {
  struct Case {
    int line;
    std::string_view text;
    bool leadingEmptyLines;
    const char* values;  // the tree read by default, unevaluated
  };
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
    EXPECT_EQ(c.values, defaultReading(c.text, c.leadingEmptyLines));
  }
  const std::string deepest = nested(10000, "5");
  EXPECT_EQ(std::nullopt, findStrictProblem(deepest, false));
  EXPECT_EQ(5, evaluateRead(deepest));
}

TEST(findStrictProblem, KeepsTheOpenGroupOnlyForAnEarlyEnd) {
  const std::optional<strictProblemAt> early =
      findStrictProblem("\n((1)", true);
  ASSERT_TRUE(early.has_value());
  EXPECT_EQ(5u, early->offset);
  EXPECT_EQ(std::optional<std::size_t>(1), early->openAt);
  const std::optional<strictProblemAt> wrong = findStrictProblem("((1)x", true);
  ASSERT_TRUE(wrong.has_value());
  EXPECT_EQ(4u, wrong->offset);
  EXPECT_EQ(std::nullopt, wrong->openAt);
}

// A random tree written in the plain form with random white space, with
// what the writer knows of it: the values() picture of the tree it writes,
// and where its leaves, commas and groups stand.
struct writtenTree {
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

class plainWriter {
 public:
  explicit plainWriter(unsigned seed) : rng(seed) {}

  writtenTree write(bool leadingEmptyLines) {
    tree = writtenTree();
    if (leadingEmptyLines) tree.text.append(pick(0, 3), '\n');
    tree.rootOpen = tree.text.size();
    group(0, 0);
    tree.rootClose = tree.text.size() - 1;
    white();
    return tree;
  }

 private:
  int pick(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
  }

  void white() {
    static constexpr char bytes[] = {' ', '\t', '\r', '\n'};
    if (pick(0, 2) != 0) return;
    for (int n = pick(1, 3); n > 0; --n) tree.text += bytes[pick(0, 3)];
  }

  void group(int level, int depth) {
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
      tree.closes.push_back(tree.text.size());
    }
    tree.text += ')';
  }

  void leaf() {
    const int magnitude =
        pick(0, 2) == 0 ? pick(0, INT_MAX) : pick(0, pick(0, 1) ? 9 : 99999);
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
  std::mt19937 rng(11);
  auto any = [&rng](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  int tried = 0;
  for (int i = 0; i < 3000; ++i) {
    const writtenTree tree = writer.write(true);
    std::string text = tree.text;
    std::size_t expected = 0;
    switch (i % 9) {
      case 0: {  // a blank inside a leaf, after its sign or a digit
        const auto leaf = tree.leaves.empty()
                              ? writtenTree::leaf{0, 0}
                              : tree.leaves[any(tree.leaves.size())];
        if (leaf.end - leaf.start < 2) continue;
        const std::size_t at = leaf.start + 1 + any(leaf.end - leaf.start - 1);
        text.insert(at, " ");
        expected = text[at - 1] == '-' ? at : at + 1;
        break;
      }
      case 1:  // a "+" sign
      case 2:  // a second sign
        if (tree.leaves.empty()) continue;
        expected = tree.leaves[any(tree.leaves.size())].start;
        text.insert(expected, i % 9 == 1 ? "+" : "--");
        expected += i % 9 == 1 ? 0 : 1;
        break;
      case 3:  // a doubled comma
        if (tree.commas.empty()) continue;
        expected = tree.commas[any(tree.commas.size())] + 1;
        text.insert(expected, ",");
        break;
      case 4:  // a trailing comma
        if (tree.closes.empty()) continue;
        expected = tree.closes[any(tree.closes.size())];
        text.insert(expected, ",");
        ++expected;
        break;
      case 5:  // digits next to a group, before its "("
        if (tree.inner.empty()) continue;
        expected = tree.inner[any(tree.inner.size())];
        text.insert(expected, "7");
        ++expected;
        break;
      case 6:  // text after the tree
        expected = text.size();
        text += "(1)";
        break;
      case 7:  // the root's ")" left out
        text.erase(tree.rootClose, 1);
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
    EXPECT_EQ(
        i % 9 == 7 ? std::optional<std::size_t>(tree.rootOpen) : std::nullopt,
        problem->openAt);
  }
  EXPECT_GT(tried, 2000);
}

// Before the tree, "\n" bytes where the caller allows empty lines, and with
// crLineEnds "\r" bytes too, which a FILE or standard input read whole may
// open with (CR LF, a lone CR); anything else is where the "(" should be.
TEST(findStrictProblem, TakesTheEmptyLinesTheCallerAllowsBeforeTheTree) {
  struct Case {
    int line;
    const char* text;
    bool leadingEmptyLines;
    bool crLineEnds;
    long offset;  // of the problem; -1 for a plain text
  };
  const Case cases[] = {
      {__LINE__, "\n\n(1)", true, false, -1},
      {__LINE__, "\r\n(1)", true, false, 0},
      {__LINE__, "\r\n(1)", true, true, -1},
      {__LINE__, "\n\r\r\n(1)\r\n", true, true, -1},
      {__LINE__, "\r(1)", true, true, -1},
      {__LINE__, "\r(1)", true, false, 0},
      // A blank is no line end, nor is anything but "\r" and "\n".
      {__LINE__, "\r\n (1)", true, true, 2},
      {__LINE__, "\r\n\t(1)", true, true, 2},
      // Only empty lines: the text ends where the "(" should be.
      {__LINE__, "\r\n\r\n", true, true, 4},
      // The word typed allows none, whatever crLineEnds says.
      {__LINE__, "\n(1)", false, false, 0},
      {__LINE__, "\r(1)", false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const std::optional<strictProblemAt> problem =
        findStrictProblem(c.text, c.leadingEmptyLines, c.crLineEnds);
    EXPECT_EQ(c.offset, problem ? static_cast<long>(problem->offset) : -1);
  }
}

}  // namespace
