// The names of positions, as textbooks letter a figure's: letters as
// spreadsheet columns go, given in breadth-first order in the pictures and
// the report.
#include "outputs/names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "outputs/explain.h"
#include "outputs/trace.h"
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


// Asked by position, every position has the number a walk in text order
// gives it, whatever order it is asked in and however often: here in text
// order, then children last first, twice over.
TEST(names, ByPositionAreTheWrittenBreadthFirstNumbers) {
  const char* const trees[] = {
      "(7)", "((3,12,8),(2,4,6),(14,5,2))", "((3,()),(4,(()),5),(),(2,-1))",
      "(((1,2,3,4,5,6,7,8,9,10),(1)),((((1,2),3),4),(5,(6,(7,8)))),(1,2,3))",
  };
  for (const char* text : trees) {
    SCOPED_TRACE(text);
    node root = evaluatedTree(text);
    // Every position with its depth, in text order.
    std::vector<std::pair<node*, int>> positions;
    std::vector<std::pair<node*, int>> open{{&root, 0}};
    while (!open.empty()) {
      auto [at, depth] = open.back();
      open.pop_back();
      positions.emplace_back(at, depth);
      for (int i = at->getChildCount() - 1; i >= 0; --i) {
        open.emplace_back(at->getChildAt(i), depth + 1);
      }
    }
    breadthFirstNumbers inTextOrder(root);
    std::vector<std::uint64_t> written;
    for (auto [at, depth] : positions) {
      written.push_back(inTextOrder.take(*at, depth));
    }
    // Breadth-first: the root 0, and every number once.
    std::vector<std::uint64_t> sorted = written;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(i, sorted[i]);
    breadthFirstNumbers byPosition(root, true);
    EXPECT_TRUE(byPosition.byPosition());
    EXPECT_FALSE(inTextOrder.byPosition());
    for (int round = 0; round < 2; ++round) {
      for (std::size_t i = positions.size(); i-- > 0;) {
        auto [at, depth] = positions[i];
        EXPECT_EQ(written[i], byPosition.next(*at, depth));
        EXPECT_EQ(written[i], byPosition.take(*at, depth));
        byPosition.pass(*at, depth);  // counts nothing
        EXPECT_EQ(written[i], byPosition.numberOf(*at));
      }
    }
  }
}

// The pictures and traces of a search in another order name each position
// as written: the example's best order meets 1.3 (G) before 1.2 (F), and
// cuts 3.2 (L) and 3.1 (K), in that order.
TEST(names, FollowThePositionsInAnotherOrder) {
  node root = evaluatedTree("((3,12,8),(2,4,6),(14,5,2))");
  searchRules best;
  best.order = moveOrder::best;
  std::ostringstream tree;
  drawTree(root, tree, -1, true, {false, true}, best);
  EXPECT_EQ(
      "A max 3 *\n"
      "|-- B min 3 *\n"
      "|   |-- E leaf 3 *\n"
      "|   |-- G leaf 8\n"
      "|   `-- F leaf 12\n"
      "|-- C min 2\n"
      "|   |-- H leaf 2\n"
      "|   |-- I pruned, 1 position\n"
      "|   `-- J pruned, 1 position\n"
      "`-- D min 2\n"
      "    |-- M leaf 2\n"
      "    |-- L pruned, 1 position\n"
      "    `-- K pruned, 1 position\n",
      tree.str());
  std::ostringstream trace;
  writeTrace(root, trace, -1, true, true, best);
  EXPECT_NE(std::string::npos,
            trace.str().find("cut 3 D: 2 <= alpha 3, skips 3.2 L, 3.1 K\n"))
      << trace.str();
}

}  // namespace
