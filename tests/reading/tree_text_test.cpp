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

}  // namespace
