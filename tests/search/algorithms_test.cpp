// The orders and the algorithms: the orders worked out by hand and pinned
// for the shuffle; each algorithm's counts on small trees worked out by
// hand; every algorithm's value against minimax on random trees; and the
// published results: the Knuth-Moore minimal tree, the exact means of
// alpha-beta over every ordering of small trees, Stockman's dominance, and
// the worst order's full tree.
#include "search/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/algorithm_check.h"
#include "support/tree_helpers.h"
#include "tree/tree.h"

namespace {

constexpr const char* example = "((3,12,8),(2,4,6),(14,5,2))";

std::string orderOf(node& position, bool maximizing, moveOrder order,
                    std::uint64_t key = 0) {
  std::vector<std::uint32_t> out{99};  // appends after what is there
  orderChildren(position, maximizing, order, key, out);
  std::string text;
  for (std::size_t i = 1; i < out.size(); ++i) {
    text += (i == 1 ? "" : " ") + std::to_string(out[i]);
  }
  return out[0] == 99 ? text : "overwritten";
}

TEST(orderChildren, BestAndWorstForEitherMoverKeepTiesAsWritten) {
  struct Case {
    int line;
    bool maximizing;
    moveOrder order;
    const char* indices;
  };
  // The children's values: 5, 9, 5, 1, 9.
  const Case cases[] = {
      {__LINE__, true, moveOrder::asWritten, "0 1 2 3 4"},
      {__LINE__, false, moveOrder::asWritten, "0 1 2 3 4"},
      {__LINE__, true, moveOrder::best, "1 4 0 2 3"},
      {__LINE__, false, moveOrder::best, "3 0 2 1 4"},
      {__LINE__, true, moveOrder::worst, "3 0 2 1 4"},
      {__LINE__, false, moveOrder::worst, "1 4 0 2 3"},
  };
  node root = buildTree("(5,9,5,1,9)");
  minmax(&root);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    EXPECT_EQ(c.indices, orderOf(root, c.maximizing, c.order));
  }
  node leaf = buildTree("()");
  EXPECT_EQ("", orderOf(leaf, true, moveOrder::best));
}

TEST(orderChildren, ShuffleIsFisherYatesOnSplitMix64OfTheKey) {
  // Worked out with a SplitMix64 of its own outside the program.
  node root = buildTree("(0,0,0,0,0,0)");
  minmax(&root);
  EXPECT_EQ("4 3 0 2 5 1", orderOf(root, true, moveOrder::shuffle, 42));
  EXPECT_EQ("0 1 2 5 3 4", orderOf(root, true, moveOrder::shuffle, 43));
  // The mover does not change a shuffle.
  EXPECT_EQ("4 3 0 2 5 1", orderOf(root, false, moveOrder::shuffle, 42));
  // Every child once, whatever the key.
  for (std::uint64_t key = 0; key < 200; ++key) {
    std::vector<std::uint32_t> out;
    orderChildren(root, true, moveOrder::shuffle, key, out);
    std::sort(out.begin(), out.end());
    EXPECT_EQ((std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}), out);
  }
  EXPECT_NE(childOrderKey(42, 0), childOrderKey(42, 1));
  EXPECT_NE(childOrderKey(42, 0), childOrderKey(43, 0));
}

// The moves searchTree enters, by path as written, in the order it does.
struct enteredPaths {
  pathTracker tracker;
  std::string text;
  void enter(const searchStep& step) {
    tracker.at(step);
    std::string path;
    for (std::size_t move : tracker.path()) {
      path += (path.empty() ? "" : ".") + std::to_string(move);
    }
    text += (text.empty() ? "" : " ") + (path.empty() ? "root" : path);
  }
  void skip(const searchStep& step) {
    tracker.at(step);
    text += " -";
    for (std::size_t move : tracker.path()) text += std::to_string(move);
  }
  void leave(const searchStep&, int) {}
};

TEST(searchTree, TakesTheOrderAndNamesPositionsAsWritten) {
  struct Case {
    int line;
    moveOrder order;
    const char* paths;
  };
  const Case cases[] = {
      {__LINE__, moveOrder::asWritten,
       "root 1 1.1 1.2 1.3 2 2.1 -22 -23 3 3.1 3.2 3.3"},
      // Best: 1 (3) before 2 and 3 (2, a tie kept as written); each min
      // position takes its smallest first, and skips in that order.
      {__LINE__, moveOrder::best, "root 1 1.1 1.3 1.2 2 2.1 -22 -23 3 3.3 -32 -31"},
      // Worst: 2 and 3 before 1; the largest first under a min position.
      {__LINE__, moveOrder::worst,
       "root 2 2.3 2.2 2.1 3 3.1 3.2 3.3 1 1.2 1.3 1.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    node root = buildTree(example);
    minmax(&root);
    enteredPaths paths;
    searchRules rules;
    rules.order = c.order;
    EXPECT_EQ(3, searchTree(root, paths, rules));
    EXPECT_EQ(c.paths, paths.text);
  }
}

// The figures as one line: value, visited/distinct, leaves/distinct,
// passes, re-searches, cuts/first-child cuts, and each depth's
// visited/cuts.
std::string figuresOf(const char* text, searchAlgorithm algorithm,
                      moveOrder order = moveOrder::asWritten, int guess = 0) {
  node root = buildTree(text);
  minmax(&root);
  searchRules rules;
  rules.order = order;
  const algorithmFigures f =
      runAlgorithm(root, algorithmRules{rules, algorithm, guess});
  std::string line = std::to_string(f.value) + " visited " +
                     std::to_string(f.visited) + "/" +
                     std::to_string(f.distinctVisited) + " leaves " +
                     std::to_string(f.leavesVisited) + "/" +
                     std::to_string(f.distinctLeavesVisited) + " passes " +
                     std::to_string(f.passes) + " researches " +
                     std::to_string(f.researches) + " cuts " +
                     std::to_string(f.cuts) + "/" +
                     std::to_string(f.firstChildCuts) + " depths";
  for (const depthFigures& d : f.depths) {
    line += " " + std::to_string(d.visited) + "/" + std::to_string(d.cuts);
  }
  return line;
}

TEST(runAlgorithm, CountsWorkedOutByHand) {
  struct Case {
    int line;
    const char* text;
    searchAlgorithm algorithm;
    moveOrder order;
    int guess;
    const char* figures;
  };
  const Case cases[] = {
      {__LINE__, example, searchAlgorithm::minimax, moveOrder::asWritten, 0,
       "3 visited 13/13 leaves 9/9 passes 1 researches 0 cuts 0/0 depths "
       "1/0 3/0 9/0"},
      {__LINE__, example, searchAlgorithm::alphabeta, moveOrder::asWritten, 0,
       "3 visited 11/11 leaves 7/7 passes 1 researches 0 cuts 1/1 depths "
       "1/0 3/1 7/0"},
      // The minimal tree: 3 + 3 - 1 leaves.
      {__LINE__, example, searchAlgorithm::alphabeta, moveOrder::best, 0,
       "3 visited 9/9 leaves 5/5 passes 1 researches 0 cuts 2/2 depths "
       "1/0 3/2 5/0"},
      // Both later children fail low on their probes, (3, 4).
      {__LINE__, example, searchAlgorithm::pvs, moveOrder::asWritten, 0,
       "3 visited 11/11 leaves 7/7 passes 1 researches 0 cuts 1/1 depths "
       "1/0 3/1 7/0"},
      // From +inf: passes at 2147483648, 14, 5 and 3; the second child's
      // 4 and 6 are never evaluated.
      {__LINE__, example, searchAlgorithm::sss, moveOrder::asWritten, 0,
       "3 visited 25/11 leaves 7/7 passes 4 researches 0 cuts 5/4 depths "
       "4/1 10/4 11/0"},
      // From 0: a pass at 0 that proves 3 or more after the first child,
      // and one at 4 that proves less than 4, where the memory answers
      // for the first child's 3.
      {__LINE__, example, searchAlgorithm::mtdf, moveOrder::asWritten, 0,
       "3 visited 14/11 leaves 7/7 passes 2 researches 0 cuts 3/3 depths "
       "2/1 4/2 8/0"},
      // The probe of (5,6) with (1, 2) proves 5 or more, strictly inside
      // the window: searched again with (5, +inf), it stops after 5.
      {__LINE__, "(1,(5,6))", searchAlgorithm::pvs, moveOrder::asWritten, 0,
       "5 visited 7/5 leaves 4/3 passes 1 researches 1 cuts 1/1 depths "
       "1/0 3/1 3/0"},
      // A probe that fails on the bound itself is not inside the window:
      // no re-search, for either mover.
      {__LINE__, "(5,(5,6))", searchAlgorithm::pvs, moveOrder::asWritten, 0,
       "5 visited 4/4 leaves 2/2 passes 1 researches 0 cuts 1/1 depths "
       "1/0 2/1 1/0"},
      {__LINE__, "((5,(5,6)))", searchAlgorithm::pvs, moveOrder::asWritten, 0,
       "5 visited 5/5 leaves 2/2 passes 1 researches 0 cuts 1/1 depths "
       "1/0 1/0 2/1 1/0"},
      // A leaf's probe is never searched again.
      {__LINE__, "(1,5)", searchAlgorithm::pvs, moveOrder::asWritten, 0,
       "5 visited 3/3 leaves 2/2 passes 1 researches 0 cuts 0/0 depths "
       "1/0 2/0"},
      // Passes with beta 0, 2, 4 and 6. The memory answers for 1.2 in the
      // second (3 or more), for 1.1 in the third (4 or more: a bound that
      // meets beta is enough) and for 1 in the last (3 or less).
      {__LINE__, "(((1,4),(3,2)),((5,2),(6,1)))", searchAlgorithm::mtdf,
       moveOrder::asWritten, 0,
       "5 visited 29/14 leaves 7/7 passes 4 researches 0 cuts 7/7 depths "
       "4/2 6/1 9/4 10/0"},
      {__LINE__, "()", searchAlgorithm::sss, moveOrder::asWritten, 0,
       "-2147483648 visited 2/1 leaves 1/1 passes 2 researches 0 cuts 0/0 "
       "depths 2/0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
    EXPECT_EQ(c.figures, figuresOf(c.text, c.algorithm, c.order, c.guess));
  }
}

TEST(runAlgorithm, NamesReadBackAndOnlyTheirOwn) {
  for (const searchAlgorithm a :
       {searchAlgorithm::minimax, searchAlgorithm::alphabeta,
        searchAlgorithm::pvs, searchAlgorithm::mtdf, searchAlgorithm::sss}) {
    EXPECT_EQ(a, algorithmNamed(algorithmName(a)));
  }
  for (const moveOrder o : {moveOrder::asWritten, moveOrder::best,
                            moveOrder::worst, moveOrder::shuffle}) {
    EXPECT_EQ(o, orderNamed(orderName(o)));
  }
  EXPECT_EQ("as-written", orderName(moveOrder::asWritten));
  for (const char* wrong : {"", "PVS", "alpha-beta", "mtd", "sss*"}) {
    EXPECT_FALSE(algorithmNamed(wrong)) << wrong;
  }
  EXPECT_FALSE(orderNamed("aswritten"));
  EXPECT_FALSE(orderNamed("Best"));
}

// A random tree of about `budget` positions, as alpha_beta_test draws
// them: groups of up to five, some empty unless `least` is 1, leaves from
// `low` to `high`.
std::string randomTree(std::mt19937& random, int budget, int low, int high,
                       int depth = 0, int least = 0) {
  std::uniform_int_distribution<int> items(least, 5);
  std::uniform_int_distribution<int> leaf(low, high);
  std::string text = "(";
  const int count = depth == 0 ? 1 + items(random) : items(random);
  for (int i = 0; i < count; ++i) {
    if (i != 0) text += ',';
    if (budget > 1 && random() % 3 == 0) {
      text += randomTree(random, budget / 3, low, high, depth + 1, least);
    } else {
      text += std::to_string(leaf(random));
    }
  }
  return text + ")";
}

TEST(runAlgorithm, EveryAlgorithmFindsMinimaxOnRandomTrees) {
  std::mt19937 random(20261226);
  for (int i = 0; i < 300; ++i) {
    // Ties in a small range, few in a large one; extremes at the ends of
    // the 32-bit range.
    const std::string text =
        i % 3 == 0   ? randomTree(random, 60, -4, 4)
        : i % 3 == 1 ? randomTree(random, 200, -100000, 100000)
                     : randomTree(random, 40, INT_MIN, INT_MAX);
    SCOPED_TRACE(text);
    for (const player mover : {player::max, player::min}) {
      node root = buildTree(text, mover);
      minmax(&root, mover);
      std::string failed;
      algorithmCheck::check(root, [&failed](const char* what) {
        if (failed.empty()) failed = what;
      }, mover);
      EXPECT_EQ("", failed);
    }
  }
}

// A uniform tree of fan-out `b` and height `d` whose leaves, left to right,
// are `leaves`, evaluated.
node uniformTree(int b, int d, const std::vector<int>& leaves) {
  std::size_t next = 0;
  struct builder {
    int b;
    const std::vector<int>& leaves;
    std::size_t& next;
    node make(int level, int below) {
      node n;
      n.setLevel(level);
      if (below == 0) {
        n.setValue(leaves[next++]);
        return n;
      }
      n.setValue(startValue(level, player::max));
      n.reserveChildren(static_cast<std::size_t>(b));
      for (int i = 0; i < b; ++i) n.addChild(make(level + 1, below - 1));
      return n;
    }
  };
  node root = builder{b, leaves, next}.make(0, d);
  minmax(&root);
  return root;
}

std::uint64_t power(std::uint64_t b, int e) {
  std::uint64_t p = 1;
  while (e-- > 0) p *= b;
  return p;
}

TEST(runAlgorithm, BestOrderEvaluatesTheKnuthMooreMinimalTree) {
  std::mt19937 random(1975);
  for (int b = 2; b <= 5; ++b) {
    for (int d = 1; d <= 7; ++d) {
      SCOPED_TRACE(testing::Message() << "fan-out " << b << ", height " << d);
      std::vector<int> leaves(power(b, d));
      std::iota(leaves.begin(), leaves.end(), 1);
      std::shuffle(leaves.begin(), leaves.end(), random);
      node root = uniformTree(b, d, leaves);
      searchRules rules;
      rules.order = moveOrder::best;
      const algorithmFigures f = runAlgorithm(
          root, algorithmRules{rules, searchAlgorithm::alphabeta, 0});
      EXPECT_EQ(power(b, (d + 1) / 2) + power(b, d / 2) - 1, f.leavesVisited);
      // searchTree takes the same order.
      EXPECT_EQ(f.leavesVisited, searchFiguresOf(root, rules).leavesVisited);
      const double expected =
          std::pow(static_cast<double>(f.leavesVisited), 1.0 / d);
      EXPECT_DOUBLE_EQ(expected, f.effectiveBranching);
    }
  }
}

TEST(runAlgorithm, WorstOrderWithDistinctValuesEvaluatesEveryLeaf) {
  std::mt19937 random(1979);
  for (int b = 2; b <= 6; ++b) {
    // From height 4 on, a deep cut can stop a position whose value is
    // below a bound set two levels up, whatever the order.
    for (int d = 1; d <= 3; ++d) {
      SCOPED_TRACE(testing::Message() << "fan-out " << b << ", height " << d);
      std::vector<int> leaves(power(b, d));
      std::iota(leaves.begin(), leaves.end(), -50);
      std::shuffle(leaves.begin(), leaves.end(), random);
      node root = uniformTree(b, d, leaves);
      searchRules rules;
      rules.order = moveOrder::worst;
      EXPECT_EQ(power(b, d), runAlgorithm(root, algorithmRules{
                                                    rules,
                                                    searchAlgorithm::alphabeta,
                                                    0})
                                 .leavesVisited);
      EXPECT_EQ(power(b, d), searchFiguresOf(root, rules).leavesVisited);
    }
  }
}

// Alpha-beta's leaves summed over every tree of fan-out `b` and height `d`
// whose leaves are a permutation of 1..b^d.
std::uint64_t leavesOverEveryPermutation(int b, int d) {
  std::vector<int> leaves(power(b, d));
  std::iota(leaves.begin(), leaves.end(), 1);
  node root = uniformTree(b, d, leaves);
  std::vector<node*> leafNodes;
  std::vector<node*> inner;
  std::vector<node*> stack{&root};
  while (!stack.empty()) {
    node* n = stack.back();
    stack.pop_back();
    if (n->getChildCount() == 0) {
      leafNodes.push_back(n);
      continue;
    }
    inner.push_back(n);
    for (std::size_t i = n->getChildCount(); i-- > 0;) {
      stack.push_back(n->getChildAt(static_cast<int>(i)));
    }
  }
  std::uint64_t total = 0;
  do {
    for (std::size_t i = 0; i < leaves.size(); ++i) {
      leafNodes[i]->setValue(leaves[i]);
    }
    for (node* n : inner) n->setValue(startValue(n->getLevel(), player::max));
    minmax(&root);
    total += searchFiguresOf(root).leavesVisited;
  } while (std::next_permutation(leaves.begin(), leaves.end()));
  return total;
}

TEST(searchTree, ExactMeansOverEveryOrderingOfSmallTrees) {
  // 719/105 a tree over the 40,320 of fan-out 2, height 3.
  EXPECT_EQ(276096u, leavesOverEveryPermutation(2, 3));
  // 521/70 a tree over the 362,880 of fan-out 3, height 2.
  EXPECT_EQ(2700864u, leavesOverEveryPermutation(3, 2));
}

// The leaves an algorithm evaluates, as positions.
struct leafSet : searchObserver {
  std::set<node*> leaves;
  void enter(const searchStep& step, searchPlayer player, searchWindow,
             bool) override {
    if (player == searchPlayer::leaf) leaves.insert(step.position);
  }
};

TEST(runAlgorithm, SssNeverEvaluatesALeafThatAlphaBetaSkips) {
  std::mt19937 random(1979);
  for (int i = 0; i < 400; ++i) {
    const bool tied = i % 2 == 0;
    std::string text;
    std::vector<int> uniformLeaves;
    node root;
    if (i % 4 < 2) {
      // No empty groups: one is worth an end of the 32-bit range, which
      // alpha-beta's window [-2147483648, 2147483647] cuts at and SSS*'s
      // first window, above every value, does not.
      text = tied ? randomTree(random, 120, -3, 3, 0, 1)
                  : randomTree(random, 120, -1000000000, 1000000000, 0, 1);
      root = buildTree(text);
      minmax(&root);
    } else {
      const int b = 2 + i % 3;
      const int d = 2 + i % 4;
      uniformLeaves.resize(power(b, d));
      std::iota(uniformLeaves.begin(), uniformLeaves.end(), 0);
      std::shuffle(uniformLeaves.begin(), uniformLeaves.end(), random);
      if (tied) {
        for (int& v : uniformLeaves) v /= 3;
      }
      root = uniformTree(b, d, uniformLeaves);
      text = "uniform " + std::to_string(b) + "^" + std::to_string(d);
    }
    SCOPED_TRACE(text);
    for (const moveOrder order : {moveOrder::asWritten, moveOrder::shuffle}) {
      searchRules rules;
      rules.order = order;
      rules.seed = static_cast<std::uint64_t>(i);
      leafSet sss;
      leafSet alphaBeta;
      runAlgorithm(root, algorithmRules{rules, searchAlgorithm::sss, 0}, &sss);
      runAlgorithm(root, algorithmRules{rules, searchAlgorithm::alphabeta, 0},
                   &alphaBeta);
      EXPECT_TRUE(std::includes(alphaBeta.leaves.begin(),
                                alphaBeta.leaves.end(), sss.leaves.begin(),
                                sss.leaves.end()));
    }
  }
}

TEST(runAlgorithm, MtdfFindsTheValueFromEveryGuess) {
  std::mt19937 random(7);
  for (int i = 0; i < 60; ++i) {
    const std::string text = randomTree(random, 80, -20, 20);
    SCOPED_TRACE(text);
    node root = buildTree(text);
    minmax(&root);
    for (int guess = -25; guess <= 25; ++guess) {
      const algorithmFigures f = runAlgorithm(
          root, algorithmRules{searchRules{}, searchAlgorithm::mtdf, guess});
      ASSERT_EQ(root.getValue(), f.value) << "guess " << guess;
      // A guess at the value proves it in two passes, one each side.
      if (guess == root.getValue() && root.getChildCount() != 0) {
        EXPECT_EQ(2u, f.passes);
      }
    }
    for (const int guess : {INT_MIN, INT_MIN + 1, INT_MAX - 1, INT_MAX}) {
      EXPECT_EQ(root.getValue(),
                runAlgorithm(root, algorithmRules{searchRules{},
                                                  searchAlgorithm::mtdf, guess})
                    .value)
          << "guess " << guess;
    }
  }
}

}  // namespace
