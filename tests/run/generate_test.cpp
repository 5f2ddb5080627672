// Random trees for exercises: the exact trees of a few seeds, worked out
// by an independent model of the stated drawing order; every shape's
// bounds; the shapes refused; and --min-pruned.
#include "run/generate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "reading/reading.h"
#include "search/search.h"

namespace {

// One generator runs through all the trees, so each tree depends on the draws made for those
// before it. A new generator for every tree would repeat the first one.
std::vector<std::string> draw(std::uint64_t seed, const treeShape& shape,
                              int count) {
  seededRandom random(seed);
  std::vector<std::string> trees;
  for (int i = 0; i < count; ++i) trees.push_back(randomTreeText(shape, random));
  return trees;
}

// The value bounds are 64 bits wide so that a test can ask for limits no leaf may have, such as
// 2147483648, and see them refused instead of cut to an int.
treeShape shapeOf(int depthLow, int depthHigh, int fanoutLow, int fanoutHigh,
                  std::int64_t valueLow, std::int64_t valueHigh,
                  bool distinct = false) {
  treeShape shape;
  shape.depthLow = depthLow;
  shape.depthHigh = depthHigh;
  shape.fanoutLow = fanoutLow;
  shape.fanoutHigh = fanoutHigh;
  shape.valueLow = valueLow;
  shape.valueHigh = valueHigh;
  shape.distinct = distinct;
  return shape;
}

// The texts are compared exactly, so any change to the order or the number of draws fails here.
// Such a change would also give other trees for every seed already in use.
TEST(randomTreeText, DrawsTheSameTreesFromTheSameSeed) {
  EXPECT_EQ((std::vector<std::string>{
                "(((14,12),(0,3),(4,15)),((13,10),(6,5,20)),((6,18),(0,7)))",
                "(((14,10,3),(11,15,11),(18,20,10)),((7,17,19),(12,8)),((0,2),"
                "(6,17),(15,20,19)))",
                "(((17,11,3),(3,20)),((2,0,1),(17,10,2),(16,2)))"}),
            draw(1, treeShape{}, 3));
  // Depths 1 to 3 put leaves and groups side by side, and a fan-out that may be 1 allows a group
  // like "(4)".
  EXPECT_EQ((std::vector<std::string>{"(-5,((4,-3,3),(4),0),-4,(-2,(-2,-1)))",
                                      "(-1,(0,3))"}),
            draw(7, shapeOf(1, 3, 1, 4, -5, 5), 2));
  // Nine distinct leaves from nine values: each tree uses every number from 1 to 9 once, and the
  // second tree has all nine to draw from again.
  EXPECT_EQ((std::vector<std::string>{"((1,8,7),(6,2,3),(9,5,4))",
                                      "((6,5,2),(3,8,7),(9,1,4))"}),
            draw(42, shapeOf(2, 2, 3, 3, 1, 9, true), 2));
  // The largest seed, 2^64 - 1, with the full range of leaves. The distance between its ends is
  // 4294967294, more than a signed 32-bit difference can hold.
  EXPECT_EQ((std::vector<std::string>{"(1167489842,1789033014)",
                                      "(-1944014626,-145331982)"}),
            draw(18446744073709551615u,
                 shapeOf(1, 1, 2, 2, -2147483647, 2147483647), 2));
}

// What a tree text is made of: each leaf's depth and value, each group's
// number of items.
struct anatomy {
  std::vector<int> leafDepths;
  std::vector<std::int64_t> values;
  // In the order the groups close, so an inner group stands before the one around it.
  std::vector<int> fanouts;
};
// Expects well-formed text, with every leaf and comma inside a group; items.back() on an empty
// vector would be undefined.
anatomy anatomyOf(const std::string& text) {
  anatomy out;
  std::vector<int> items;  // per open group
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(') {
      items.push_back(0);
    } else if (c == ')') {
      // items holds the commas seen in the group, one fewer than its members: "(4)" has none and a
      // fan-out of 1, "(1,2,3)" has two and a fan-out of 3.
      out.fanouts.push_back(items.back() + 1);
      items.pop_back();
    } else if (c == ',') {
      ++items.back();
    } else {
      std::size_t end = i;
      while (end < text.size() && text[end] != ',' && text[end] != ')') ++end;
      out.values.push_back(std::stoll(text.substr(i, end - i)));
      // The number of groups open around a leaf is its depth, so the root's own leaves are at
      // depth 1.
      out.leafDepths.push_back(static_cast<int>(items.size()));
      // The loop's ++i then lands on the comma or parenthesis after the number, which still has to
      // be counted or to close its group.
      i = end - 1;
    }
  }
  return out;
}

TEST(randomTreeText, KeepsEveryDepthFanoutAndValueInItsRange) {
  struct Case {
    int line;
    treeShape shape;
  };
  // The third row leaves no choice at all: one depth, one fan-out, one value. In the distinct row
  // a tree has at most 2^5 = 32 leaves, which the 41 values from -20 to 20 can supply.
  const Case cases[] = {
      {__LINE__, treeShape{}},
      {__LINE__, shapeOf(1, 4, 1, 3, -3, 3)},
      {__LINE__, shapeOf(2, 2, 4, 4, 10, 10)},
      {__LINE__, shapeOf(3, 5, 2, 2, -20, 20, true)},
      {__LINE__, shapeOf(1, 1, 1, 6, -2147483647, -2147483640)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    ASSERT_FALSE(shapeProblem(c.shape));
    // The row's line number is its seed: the rows draw different sequences, and each is the same
    // on every run until the row moves to another line.
    seededRandom random(c.line);
    std::set<int> depths, fanouts;
    for (int i = 0; i < 300; ++i) {
      const std::string text = randomTreeText(c.shape, random);
      SCOPED_TRACE(text);
      const anatomy parts = anatomyOf(text);
      for (int d : parts.leafDepths) {
        ASSERT_GE(d, c.shape.depthLow);
        ASSERT_LE(d, c.shape.depthHigh);
        depths.insert(d);
      }
      for (int f : parts.fanouts) {
        ASSERT_GE(f, c.shape.fanoutLow);
        ASSERT_LE(f, c.shape.fanoutHigh);
        fanouts.insert(f);
      }
      // Made anew for each tree, as values must differ within a tree but may come back in the
      // next.
      std::set<std::int64_t> seen;
      for (std::int64_t v : parts.values) {
        ASSERT_GE(v, c.shape.valueLow);
        ASSERT_LE(v, c.shape.valueHigh);
        if (c.shape.distinct) {
          // insert reports false in second when the value was already there.
          ASSERT_TRUE(seen.insert(v).second) << v;
        }
      }
    }
    // Every depth and fan-out of the range comes up.
    EXPECT_EQ(c.shape.depthHigh - c.shape.depthLow + 1,
              static_cast<int>(depths.size()));
    // All members passed the range check above, so a set as large as the range must hold the whole
    // of it: fan-outs 1 to 6 need six entries. The 300 trees have to be enough for that.
    EXPECT_EQ(c.shape.fanoutHigh - c.shape.fanoutLow + 1,
              static_cast<int>(fanouts.size()));
  }
}

TEST(shapeProblem, RefusesShapesThatCannotBeDrawn) {
  struct Case {
    int line;
    treeShape shape;
    const char* problem;  // null: none
  };
  // Most limits have a row on either side, such as heights 9999 and 10000. For ranges the deepest
  // and widest tree counts: depths 1-6 with fan-outs 1-10 could reach 1111111 positions, though
  // most trees would be far smaller. A fan-out of 2147483647 at depth 1 means 2^31 positions with
  // the root, one more than an int holds, so the count must not wrap into something that looks
  // small.
  const Case cases[] = {
      {__LINE__, shapeOf(0, 2, 2, 2, 0, 1),
       "--depth=D takes a height from 1 to 9999, or D1-D2 with D1 <= D2"},
      {__LINE__, shapeOf(3, 2, 2, 2, 0, 1),
       "--depth=D takes a height from 1 to 9999, or D1-D2 with D1 <= D2"},
      {__LINE__, shapeOf(9999, 9999, 1, 1, 0, 1), nullptr},
      {__LINE__, shapeOf(10000, 10000, 1, 1, 0, 1),
       "--depth=D takes a height from 1 to 9999, or D1-D2 with D1 <= D2"},
      {__LINE__, shapeOf(1, 1, 0, 2, 0, 1),
       "--fanout=F takes a number of children, 1 or more, or F1-F2 with F1 "
       "<= F2"},
      {__LINE__, shapeOf(1, 1, 3, 2, 0, 1),
       "--fanout=F takes a number of children, 1 or more, or F1-F2 with F1 "
       "<= F2"},
      {__LINE__, shapeOf(1, 1, 2, 2, 5, 1),
       "--values=LO..HI takes LO <= HI, both from -2147483647 to 2147483647"},
      {__LINE__, shapeOf(1, 1, 2, 2, -2147483648, 0),
       "--values=LO..HI takes LO <= HI, both from -2147483647 to 2147483647"},
      {__LINE__, shapeOf(1, 1, 2, 2, 0, 2147483648),
       "--values=LO..HI takes LO <= HI, both from -2147483647 to 2147483647"},
      // 1 + 10 + 100 + ... + 10^5 = 111111 positions; one level more is
      // over a million.
      {__LINE__, shapeOf(5, 5, 1, 10, 0, 1), nullptr},
      {__LINE__, shapeOf(1, 6, 1, 10, 0, 1),
       "a tree of --depth=6 and --fanout=10 could have more than 1000000 "
       "positions, the most --generate writes"},
      // 2^19 - 1 positions fit; 2^20 - 1 do not.
      {__LINE__, shapeOf(18, 18, 2, 2, 0, 1), nullptr},
      {__LINE__, shapeOf(1, 19, 2, 2, 0, 1),
       "a tree of --depth=19 and --fanout=2 could have more than 1000000 "
       "positions, the most --generate writes"},
      {__LINE__, shapeOf(1, 1, 1, 2147483647, 0, 1),
       "a tree of --depth=1 and --fanout=2147483647 could have more than "
       "1000000 positions, the most --generate writes"},
      // Distinct leaves: 9 leaves in 9 values fit, not in 8.
      {__LINE__, shapeOf(2, 2, 3, 3, 1, 9, true), nullptr},
      {__LINE__, shapeOf(2, 2, 3, 3, 1, 8, true),
       "--distinct: a tree could have 9 leaves, more than the 8 values of "
       "--values=1..8"},
      {__LINE__, shapeOf(2, 2, 3, 3, 1, 8, false), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const auto problem = shapeProblem(c.shape);
    if (c.problem == nullptr) {
      EXPECT_FALSE(problem) << problem.value_or("");
    } else {
      // ASSERT, because *problem on an empty optional is undefined; the loop must not reach the
      // next line without a value.
      ASSERT_TRUE(problem);
      EXPECT_EQ(c.problem, *problem);
    }
  }
}

// The positions a search under `rules` leaves unvisited, counted apart.
std::uint64_t unvisitedIn(const std::string& text, searchRules rules) {
  readingRules reading;
  // The text is read with the same root player as the search uses, so both agree on whose turn
  // each level is.
  reading.root = rules.root;
  node root = evaluateText(text, reading);
  // searchTree reports its progress through these three calls. Only positions entered are counted;
  // skip and leave have to exist but add nothing.
  struct counter {
    std::uint64_t visited = 0;
    void enter(const searchStep&) { ++visited; }
    void skip(const searchStep&) {}
    void leave(const searchStep&, int) {}
  } visits;
  searchTree(root, visits, rules);
  // Every "(" is followed by a first child and every "," by another, and the 1 is the root.
  // "((3,5),(2,9))" has 3 commas and 3 opening parentheses, so 3 + 1 + 3 = 7 positions: the root,
  // two groups and four leaves.
  const auto positions = static_cast<std::uint64_t>(
      std::count(text.begin(), text.end(), ',') + 1 +
      std::count(text.begin(), text.end(), '('));
  return positions - visits.visited;
}

TEST(generateTrees, KeepsOnlyTreesThatLeaveEnoughUnvisited) {
  // Run under the default rules and again with both changed, so a generator that judged its trees
  // by fixed rules would be caught when the count here uses the others.
  for (const searchRules rules :
       {searchRules{}, searchRules{player::min, cutRule::strict}}) {
    generateRequest request;
    request.count = 40;
    request.seed = 5;
    request.minPruned = 6;
    request.rules = rules;
    std::ostringstream out, err;
    ASSERT_EQ(0, generateTrees(request, out, err));
    EXPECT_EQ("", err.str());
    std::istringstream lines(out.str());
    int count = 0;
    // Guards against a filter that asks for more than it should, which the lower bound alone would
    // not show. The seed is fixed, so whether a tree with exactly 6 turns up does not vary between
    // runs.
    bool sawTheLeast = false;
    for (std::string line; std::getline(lines, line); ++count) {
      SCOPED_TRACE(line);
      const std::uint64_t unvisited = unvisitedIn(line, rules);
      EXPECT_GE(unvisited, 6u);
      sawTheLeast = sawTheLeast || unvisited == 6;
    }
    EXPECT_EQ(40, count);
    EXPECT_TRUE(sawTheLeast);  // 6 is enough: not more is asked
  }
  // Without --min-pruned, the trees are randomTreeText's in turn.
  generateRequest plain;
  plain.count = 3;
  std::ostringstream out, err;
  ASSERT_EQ(0, generateTrees(plain, out, err));
  std::string want;
  // The request keeps its default seed and shape, and that seed is 1, so draw with seed 1 must
  // give the same three trees, one to a line.
  for (const std::string& tree : draw(1, treeShape{}, 3)) want += tree + "\n";
  EXPECT_EQ(want, out.str());
}

TEST(generateTrees, GivesUpAfterABoundedNumberOfTries) {
  generateRequest request;
  request.count = 2;
  request.shape = shapeOf(1, 1, 2, 2, 0, 9);
  request.minPruned = 1;  // (a,b) at depth 1 never prunes
  std::ostringstream out, err;
  // No tree can meet the request, so the search for the first one has to stop by itself: status 1,
  // nothing on standard output, and the number of tries in the message.
  EXPECT_EQ(1, generateTrees(request, out, err));
  EXPECT_EQ("", out.str());
  EXPECT_EQ("tarvok: --min-pruned=1: 10000 trees in a row left fewer "
            "positions unvisited; allow larger trees or ask for fewer\n",
            err.str());
}

}  // namespace
