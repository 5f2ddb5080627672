// The figures of a tree and of its search, worked out by hand: the size,
// the line of play, and what alpha-beta visits and prunes, for both players
// at the root; and analyzeTree's one search against the separate walks.
#include "search/search.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/tree_helpers.h"
#include "tree/tree.h"

namespace {

constexpr const char* example = "((3,12,8),(2,4,6),(14,5,2))";

std::string sizeOf(node& root) {
  const treeSize size = measureTree(root);
  return std::to_string(size.positions) + " positions, " +
         std::to_string(size.leaves) + " without children, height " +
         std::to_string(size.height);
}

TEST(measureTree, CountsEveryPositionAndTheDeepestLevel) {
  struct Case {
    int line;
    const char* text;
    const char* size;
  };
  const Case cases[] = {
      {__LINE__, "()", "1 positions, 1 without children, height 0"},
      {__LINE__, "((3,5),(2,9))", "7 positions, 4 without children, height 2"},
      {__LINE__, example, "13 positions, 9 without children, height 2"},
      // Empty groups are positions without children too.
      {__LINE__, "((),())", "3 positions, 2 without children, height 1"},
      {__LINE__, "(((5)))", "4 positions, 1 without children, height 3"},
      // The height is the deepest leaf's, not the first's or the last's.
      {__LINE__, "(1,(2,(3)),())", "7 positions, 4 without children, height 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
    node root = buildTree(c.text);
    EXPECT_EQ(c.size, sizeOf(root));
  }
  // A subtree's own: the second child of "(1,(2,(3)),())", its levels
  // counted from it.
  node root = buildTree("(1,(2,(3)),())");
  EXPECT_EQ("4 positions, 2 without children, height 2",
            sizeOf(*root.getChildAt(1)));
}

std::string lineOf(node& root) {
  std::string out;
  for (const lineStep& step : lineOfPlay(root)) {
    if (!out.empty()) out += ", ";
    out += std::to_string(step.move) + " (" + std::to_string(step.value) + ")";
  }
  return out;
}

TEST(lineOfPlay, TakesTheFirstChildOfTheSameValueToTheEnd) {
  struct Case {
    int line;
    const char* text;
    player root;
    const char* line_;
  };
  const Case cases[] = {
      {__LINE__, example, player::max, "1 (3), 1 (3)"},
      {__LINE__, example, player::min, "2 (6), 3 (6)"},
      {__LINE__, "((3,5),(2,9))", player::min, "1 (5), 2 (5)"},
      // Ties: the first of the equal children.
      {__LINE__, "((5,5),(5,1))", player::max, "1 (5), 1 (5)"},
      {__LINE__, "(7)", player::max, "1 (7)"},
      {__LINE__, "()", player::max, ""},
      // It ends at an empty group as at a leaf.
      {__LINE__, "((),(3))", player::max, "1 (2147483647)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
    node root = evaluatedTree(c.text, c.root);
    EXPECT_EQ(c.line_, lineOf(root));
  }
}

std::string figuresOf(const searchFigures& f) {
  return "value " + std::to_string(f.value) + ", visits " +
         std::to_string(f.visited) + ", " + std::to_string(f.leavesVisited) +
         " without children, prunes " + std::to_string(f.pruned);
}

TEST(searchFiguresOf, CountsWhatTheSearchVisitsAndPrunes) {
  struct Case {
    int line;
    const char* text;
    player root;
    const char* figures;
  };
  const Case cases[] = {
      // 2.2 and 2.3 are pruned, since 2.1's 2 is at most alpha 3.
      {__LINE__, example, player::max,
       "value 3, visits 11, 7 without children, prunes 2"},
      // 3.2 and 3.3 are pruned, since 3.1's 14 is at least beta 6.
      {__LINE__, example, player::min,
       "value 6, visits 11, 7 without children, prunes 2"},
      {__LINE__, "((3,5),(2,9))", player::max,
       "value 3, visits 6, 3 without children, prunes 1"},
      {__LINE__, "()", player::max,
       "value -2147483648, visits 1, 1 without children, prunes 0"},
      // A pruned subtree counts once, however large.
      {__LINE__, "(5,((1),(2,(3,4))))", player::max,
       "value 5, visits 5, 2 without children, prunes 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
    node root = evaluatedTree(c.text, c.root);
    EXPECT_EQ(c.figures, figuresOf(searchFiguresOf(root, c.root)));
  }
}

// Counts what a visitor of analyzeTree is told.
struct stepCounter {
  std::uint64_t entered = 0, skipped = 0, left = 0;
  void enter(const searchStep&) { ++entered; }
  void skip(const searchStep&) { ++skipped; }
  void leave(const searchStep&, int) { ++left; }
};

// A random tree of about `budget` positions, with empty groups and ties.
std::string randomTree(std::mt19937& random, int budget, int depth = 0) {
  std::uniform_int_distribution<int> items(0, 4);
  std::uniform_int_distribution<int> leaf(-3, 3);
  std::string text = "(";
  const int count = depth == 0 ? 1 + items(random) : items(random);
  for (int i = 0; i < count; ++i) {
    if (i != 0) text += ',';
    if (budget > 1 && random() % 3 == 0) {
      text += randomTree(random, budget / 2, depth + 1);
    } else {
      text += std::to_string(leaf(random));
    }
  }
  return text + ")";
}

TEST(analyzeTree, GivesTheSeparateWalksFiguresFromOneSearch) {
  std::mt19937 random(7);
  for (int round = 0; round < 1000; ++round) {
    const std::string text = randomTree(random, 60);
    const player rootPlayer = round % 3 == 0 ? player::min : player::max;
    SCOPED_TRACE(text);
    node root = evaluatedTree(text, rootPlayer);
    stepCounter counter;
    const treeAnalysis got = analyzeTree(root, counter, rootPlayer);
    const treeSize size = measureTree(root);
    const searchFigures search = searchFiguresOf(root, rootPlayer);
    ASSERT_EQ(size.positions, got.size.positions);
    ASSERT_EQ(size.leaves, got.size.leaves);
    ASSERT_EQ(size.height, got.size.height);
    ASSERT_EQ(search.value, got.search.value);
    ASSERT_EQ(root.getValue(), got.search.value);
    ASSERT_EQ(search.visited, got.search.visited);
    ASSERT_EQ(search.leavesVisited, got.search.leavesVisited);
    ASSERT_EQ(search.pruned, got.search.pruned);
    // The visitor is told every step, as by searchTree.
    ASSERT_EQ(search.visited, counter.entered);
    ASSERT_EQ(search.visited, counter.left);
    ASSERT_EQ(search.pruned, counter.skipped);
  }
}

}  // namespace
