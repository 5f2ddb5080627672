// The names of positions, as textbooks letter a figure's: letters as
// spreadsheet columns go, given in breadth-first order in the pictures and
// the report.
#include "outputs/names.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "outputs/explain.h"
#include "outputs/tree_drawing.h"
#include "support/tree_helpers.h"
#include "tree/tree.h"

namespace {

TEST(names, AreLettersAsSpreadsheetColumnsGo) {
  struct Case {
    int line;
    std::uint64_t number;
    const char* name;
  };
  const Case cases[] = {
      {__LINE__, 0, "A"},       {__LINE__, 1, "B"},
      {__LINE__, 25, "Z"},      {__LINE__, 26, "AA"},
      {__LINE__, 27, "AB"},     {__LINE__, 51, "AZ"},
      {__LINE__, 52, "BA"},     {__LINE__, 701, "ZZ"},
      {__LINE__, 702, "AAA"},   {__LINE__, 18277, "ZZZ"},
      {__LINE__, 18278, "AAAA"},
      {__LINE__, UINT64_MAX, "GKGWBYLWRXTLPP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    char name[longestName + 1] = {};
    char* end = putName(name, c.number);
    EXPECT_EQ(c.name, std::string(name, static_cast<std::size_t>(end - name)));
    EXPECT_LE(static_cast<std::size_t>(end - name), longestName);
  }
}

// The names of the pictures, the pruned positions included, to a depth
// too: below the last drawn level the names still count.
TEST(names, LabelThePicturesInBreadthFirstOrder) {
  node root = evaluatedTree("(((3,5),(6,9)),((1,2),(0,-1)))");
  std::ostringstream tree;
  drawTree(root, tree, 1, false, {false, true});
  EXPECT_EQ(
      "A max 5 *\n"
      "├── B min 5 *\n"
      "│   └── not drawn, 6 positions *\n"
      "└── C min 0\n"
      "    └── not drawn, 6 positions\n",
      tree.str());
  std::ostringstream explain;
  writeExplain(root, explain, player::max, true);
  EXPECT_NE(std::string::npos,
            explain.str().find("\npruned:       1.2.2 K, 2.2 G\n"));
}

}  // namespace
