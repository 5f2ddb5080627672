// One tree text under one name: where the tree starts, by the empty lines
// each way of taking a text allows before it, and the lenient reading from
// there.
#include "reading/reading.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "tree/tree.h"

namespace {

TEST(treeStart, SkipsTheEmptyLinesEachWayOfReadingAllows) {
  constexpr std::size_t none = std::string_view::npos;
  struct Case {
    int line;
    const char* text;
    bool leadingEmptyLines;
    bool crLineEnds;
    std::size_t start;
  };
  const Case cases[] = {
      {__LINE__, "(1)", true, true, 0},
      {__LINE__, "\n\n(1)", true, false, 2},
      // The data file keeps its CR: it is the byte the reading drops.
      {__LINE__, "\r\n(1)", true, false, 0},
      {__LINE__, "\n\r\n(1)", true, false, 1},
      // A FILE or standard input read whole: CR LF and lone CR lines too.
      {__LINE__, "\r\n(1)", true, true, 2},
      {__LINE__, "\r\r\n\n(1)", true, true, 4},
      {__LINE__, "\r\n (1)", true, true, 2},
      {__LINE__, "\r\n\r\n", true, true, none},
      {__LINE__, "\n\n", true, false, none},
      {__LINE__, "\r", true, false, 0},
      // The word typed: its first byte, whatever it is.
      {__LINE__, "\n(1)", false, true, 0},
      {__LINE__, "", false, false, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    EXPECT_EQ(c.start, treeStart(c.text, c.leadingEmptyLines, c.crLineEnds));
  }
}

TEST(evaluateText, DropsTheByteWhereTheTreeStarts) {
  struct Case {
    int line;
    const char* text;
    bool crLineEnds;
    int value;
  };
  const Case cases[] = {
      {__LINE__, "\r\n(1,2)", true, 2},
      // Where the CR is dropped, the rest is the root's group's content,
      // and the group "(1,2)" a position a level down, worth 1.
      {__LINE__, "\r\n(1,2)", false, 1},
      {__LINE__, "\n\n((3,5),(2,9))", false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    readingRules rules;
    rules.crLineEnds = c.crLineEnds;
    EXPECT_EQ(c.value, evaluateText(c.text, rules).getValue());
  }
}

TEST(leniencyWarning, SaysWhatStrictReadingWouldRejectAndWhatWasRead) {
  struct Case {
    int line;
    const char* text;
    bool leadingEmptyLines;
    int value;
    const char* warning;  // null: none
  };
  const Case cases[] = {
      {__LINE__, "((3,5),(2,9))", false, 3, nullptr},
      {__LINE__, "\n\n((3, 5), (2, 9))\n", true, 3, nullptr},
      // The word typed at the prompt ends at the blank.
      {__LINE__, "((1,", false, 1,
       "<stdin>:1:5: warning: expected a leaf or '(' after ',', found the end "
       "of the text\n"
       "    1 | ((1,\n"
       "      |     ^\n"
       "<stdin>:1:2: note: to match this '('\n"
       "    1 | ((1,\n"
       "      |  ^\n"
       "<stdin>:1:5: note: read leniently, this text gives 1\n"},
      {__LINE__, "[[3,12,8],[2,4,6],[14,5,2]]", false, 14,
       "<stdin>:1:1: warning: expected '(' to open the tree, found '['; did "
       "you mean '('?\n"
       "    1 | [[3,12,8],[2,4,6],[14,5,2]]\n"
       "      | ^\n"
       "<stdin>:1:1: note: read leniently, this text gives 14\n"},
      // The first line counts when empty lines may come first.
      {__LINE__, "\n(3 5)", true, 35,
       "<stdin>:2:4: warning: expected ',' or ')' after the leaf 3, found "
       "'5'\n"
       "    2 | (3 5)\n"
       "      |    ^\n"
       "<stdin>:2:4: note: read leniently, this text gives 35\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    readingRules rules;
    rules.leadingEmptyLines = c.leadingEmptyLines;
    rules.strict = true;  // not looked at
    const auto warning =
        leniencyWarning(c.text, "<stdin>", rules, c.value, "more\n");
    if (c.warning == nullptr) {
      EXPECT_FALSE(warning) << warning.value_or("");
    } else {
      ASSERT_TRUE(warning);
      EXPECT_EQ(std::string(c.warning) + "more\n", *warning);
    }
  }
  // A minus sign pasted from a PDF is named, in UTF-8 where the terminal
  // shows it.
  readingRules utf8;
  utf8.leadingEmptyLines = false;
  utf8.charset = excerptCharset::utf8;
  EXPECT_EQ(
      "<stdin>:1:5: warning: expected a leaf or '(' after ',', found U+2212 "
      "MINUS SIGN; did you mean '-'?\n"
      "    1 | ((3,\u22125),(2,9))\n"
      "      |     ^\n"
      "<stdin>:1:5: note: read leniently, this text gives 3\n",
      leniencyWarning("((3,\xe2\x88\x92" "5),(2,9))", "<stdin>", utf8, 3)
          .value_or(""));
}

}  // namespace
