/*
 * Checks the values minmax writes into a tree and the parent links that linkChildren and
 * linkParents set. Trees come either from text, through evaluate and buildTree, or from setters
 * when a test needs levels and values that it picks itself. Fixed cases pin down the rules for
 * empty lists and odd input. The last test then compares minmax with generate, which works out the
 * value of a random tree while writing its text.
 */
#include "tree/tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/tree_helpers.h"
#include "support/tree_shape.h"

namespace {

TEST(minmax, GivesTheRootItsValue) {
  struct Case {
    int line;
    std::string_view text;
    int value;
  };
  // In the first case the inner lists minimize to 3 and 2 and the root takes the larger, 3. In
  // "x(3,5)" the x stands where the root's parenthesis would, so (3,5) is a minimizing child and
  // gives 3, not 5.
  const Case cases[] = {
      {__LINE__, "((3,5),(2,9))", 3},
      {__LINE__, "(((1,2),(3,4)),((5,6),(7,8)))", 6},
      {__LINE__, "(1,(2,3))", 2},
      {__LINE__, "((1,(2,3)),4)", 4},
      {__LINE__, "((-3,-8),(-5))", -5},
      {__LINE__, "(3,5)", 5},
      {__LINE__, "(-3,-5)", -3},
      {__LINE__, "(4,4)", 4},
      {__LINE__, "(7)", 7},
      {__LINE__, "(-7)", -7},
      {__LINE__, "()", INT_MIN},
      {__LINE__, "5", INT_MIN},
      {__LINE__, "(())", INT_MAX},
      {__LINE__, "((),(5))", INT_MAX},  // a childless min position counts
      {__LINE__, "((()),5)", 5},        // a childless max position loses
      {__LINE__, "((2147483647,-2147483647))", -2147483647},
      {__LINE__, "x(3,5)", 3},
      {__LINE__, "(3,5)(7)", 5},
      {__LINE__, "((3,5),(2,9)))((", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
    EXPECT_EQ(c.value, evaluate(c.text));
  }
}

TEST(minmax, WritesEveryInnerValueAndAgainChangesNothing) {
  struct Case {
    int line;
    std::string_view text;
    const char* values;
  };
  const Case cases[] = {
      {__LINE__, "((3,5),(2,9))", "3[3[3 5] 2[2 9]]"},
      {__LINE__, "(((1,2),(3,4)),((5,6),(7,8)))",
       "6[2[2[1 2] 4[3 4]] 6[6[5 6] 8[7 8]]]"},
      {__LINE__, "(((5)))", "5[5[5[5]]]"},
      {__LINE__, "(1,(),-1)", "2147483647[1 2147483647 -1]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
    node root = buildTree(c.text);
    minmax(&root);
    EXPECT_EQ(c.values, values(&root));
    // The second pass folds from values already stored, so it is stable only because each inner
    // position already holds its own best.
    minmax(&root);
    EXPECT_EQ(c.values, values(&root));
  }
}

TEST(minmax, FollowsTheStoredLevelAndFoldsFromTheStoredValue) {
  node odd;
  odd.setLevel(3);
  odd.setValue(100);
  for (int v : {40, 9, 60}) {
    node child;
    child.setLevel(8);  // a leaf keeps its value whatever its level
    child.setValue(v);
    odd.addChild(child);
  }
  // Level 3 is odd, so the fold is min(100, 40, 9, 60) = 9; the stored 100 takes part.
  minmax(&odd);
  EXPECT_EQ(9, odd.getValue());
  EXPECT_EQ("40 9 60", shape(odd));

  node even;
  even.setLevel(-2);
  even.setValue(50);
  even.addChild(odd);
  minmax(&even);
  EXPECT_EQ(50, even.getValue());  // its own value beats the child's 9
}

TEST(linkChildren, PointsOnlyTheChildrensLinks) {
  node elsewhere;
  node grandchild;
  grandchild.setParent(&elsewhere);
  node child;
  child.setParent(&elsewhere);
  child.addChild(grandchild);
  node n;
  n.addChild(child);
  n.addChild(child);
  // Both copies of child arrive still pointing at elsewhere. Only their links may change; the
  // grandchildren's must not.
  linkChildren(&n);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(&n, n.getChildAt(i)->getParent());
    EXPECT_EQ(&elsewhere, n.getChildAt(i)->getChildAt(0)->getParent());
  }
  node childless;
  linkChildren(&childless);
  EXPECT_EQ(nullptr, childless.getParent());
}

TEST(linkParents, PointsEveryLinkAtTheHoldingPosition) {
  node root = buildTree("((1,(2,3)),4,(5))");
  linkParents(&root);
  EXPECT_EQ(nullptr, root.getParent());
  std::vector<node*> pending{&root};
  int checked = 0;
  while (!pending.empty()) {
    node* holder = pending.back();
    pending.pop_back();
    for (int i = 0; i < static_cast<int>(holder->getChildCount()); ++i) {
      EXPECT_EQ(holder, holder->getChildAt(i)->getParent());
      pending.push_back(holder->getChildAt(i));
      ++checked;
    }
  }
  // Positions below the root: three children, two under the first, two under (2,3) and one under
  // (5).
  EXPECT_EQ(8, checked);
}

// A random tree whose value is known from how it was built, written out in
// the plain notation with white space sprinkled where it is skipped.
struct generated {
  std::string text;
  int value;
};

generated generate(std::mt19937& random, int level, int depthLeft) {
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<int> score(INT_MIN + 1, INT_MAX);
  std::uniform_int_distribution<int> small(-20, 20);
  const int k = kind(random);
  // The root is never a leaf, since a bare number such as "5" does not evaluate to itself. Below
  // it, running out of depth forces a leaf, which ends the recursion.
  if (level > 0 && (depthLeft == 0 || k < 4)) {
    const int v = k < 2 ? small(random) : score(random);
    return {std::to_string(v), v};
  }
  const bool maximizing = level % 2 == 0;
  // A list that draws no children keeps this starting value, matching the INT_MIN and INT_MAX
  // expected for "()" and "(())".
  int best = maximizing ? INT_MIN : INT_MAX;
  std::string text = "(";
  const int children = depthLeft == 0 ? 0 : kind(random) % 6;
  for (int i = 0; i < children; ++i) {
    if (i != 0) text += kind(random) == 0 ? ", " : ",";
    generated child = generate(random, level + 1, depthLeft - 1);
    text += child.text;
    best =
        maximizing ? std::max(best, child.value) : std::min(best, child.value);
  }
  return {text + ")", best};
}

TEST(minmax, AgreesWithRandomTreesOfKnownValue) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 2000; ++round) {
    // Depth limits cycle from 1 to 8, so generate never starts with none left.
    const generated tree = generate(random, 0, 1 + round % 8);
    SCOPED_TRACE(tree.text);
    ASSERT_EQ(tree.value, evaluate(tree.text));
  }
}

}  // namespace
