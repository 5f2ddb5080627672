// The alpha-beta walk: what searchTree tells its visitors, worked out by
// hand on the example for both visitor protocols and both players at the
// root, and the walk against a textbook alpha-beta on random trees.
#include "search/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/tree_helpers.h"
#include "tree/tree.h"

namespace {

constexpr const char* example = "((3,12,8),(2,4,6),(14,5,2))";

// The path of a step, "r" for the root, "2.1" below it, kept a level at a
// time as the search goes.
struct paths {
  std::vector<std::size_t> moves;
  std::string of(const searchStep& step) {
    const auto depth = static_cast<std::size_t>(step.depth);
    if (depth == 0) return "r";
    moves.resize(depth);
    moves[depth - 1] = step.move;
    std::string out;
    for (std::size_t move : moves) {
      if (!out.empty()) out += '.';
      out += std::to_string(move);
    }
    return out;
  }
};

// The plain protocol as one line of tokens: "+PATH" enter, with "*" on the
// line of play and "$" for the last child; "xPATH" skip, marked the same;
// "-PATH=V" leave.
struct plainRecorder {
  paths path;
  std::string events;
  void add(const std::string& token) {
    if (!events.empty()) events += ' ';
    events += token;
  }
  std::string marked(const searchStep& step) {
    return path.of(step) + (step.onLine ? "*" : "") + (step.last ? "$" : "");
  }
  void enter(const searchStep& step) { add("+" + marked(step)); }
  void skip(const searchStep& step) { add("x" + marked(step)); }
  void leave(const searchStep& step, int value) {
    add("-" + path.of(step) + "=" + std::to_string(value));
  }
};

std::string end(std::int64_t v) {
  if (v == INT_MIN || v == noLowerEnd) return "-inf";
  if (v == INT_MAX || v == noUpperEnd) return "+inf";
  return std::to_string(v);
}

std::string window(searchWindow w) {
  return "[" + end(w.alpha) + "," + end(w.beta) + "]";
}

// The windowed protocol, one line an event.
struct windowRecorder {
  static constexpr bool followsWindow = true;
  paths path;
  std::string lines;
  void enter(const searchStep& step, searchPlayer player, searchWindow w) {
    lines += "enter " + path.of(step) + " " +
             (player == searchPlayer::max   ? "max"
              : player == searchPlayer::min ? "min"
                                            : "leaf") +
             " " + window(w) + "\n";
  }
  void cut(const searchStep& step, const searchCut& cut) {
    lines += "cut " + path.of(step) + " " + std::to_string(cut.value) + " " +
             window(cut.window) + " from " +
             std::to_string(cut.firstSkipped) + "\n";
  }
  void skip(const searchStep& step) { lines += "skip " + path.of(step) + "\n"; }
  void leave(const searchStep& step, const searchOutcome& outcome) {
    lines += "leave " + path.of(step) + " " + std::to_string(outcome.value) +
             " " +
             (outcome.bound == searchBound::exact   ? "exact"
              : outcome.bound == searchBound::lower ? "lower"
                                                    : "upper") +
             " " + window(outcome.window) + " " + end(outcome.low) + ".." +
             end(outcome.high) + "\n";
  }
};

TEST(searchTree, TellsThePlainVisitorEveryStepInTextOrder) {
  struct Case {
    int line;
    const char* text;
    player root;
    const char* events;
  };
  const Case cases[] = {
      // The second minimizing position stops at its first leaf, 2 being at
      // most alpha 3; the third stops at its last, which skips nothing.
      {__LINE__, example, player::max,
       "+r*$ +1* +1.1* -1.1=3 +1.2 -1.2=12 +1.3$ -1.3=8 -1=3 +2 +2.1 "
       "-2.1=2 x2.2 x2.3$ -2=2 +3$ +3.1 -3.1=14 +3.2 -3.2=5 +3.3$ -3.3=2 "
       "-3=2 -r=3"},
      // With the root minimizing, the third maximizing position stops at
      // 14, at least beta 6; the line of play runs through 1 and its 12.
      {__LINE__, example, player::min,
       "+r*$ +1 +1.1 -1.1=3 +1.2 -1.2=12 +1.3$ -1.3=8 -1=12 +2* +2.1 -2.1=2 "
       "+2.2 -2.2=4 +2.3*$ -2.3=6 -2=6 +3$ +3.1 -3.1=14 x3.2 x3.3$ -3=14 "
       "-r=6"},
      // A root without children is entered and left, and worth its value.
      {__LINE__, "()", player::max, "+r*$ -r=-2147483648"},
      {__LINE__, "(5)", player::max, "+r*$ +1*$ -1=5 -r=5"},
      // An empty group is a position without children: visited like a
      // leaf, worth its start value, which on a minimizing level reaches
      // beta at once: the rest is skipped.
      {__LINE__, "((),7)", player::max,
       "+r*$ +1* -1=2147483647 x2$ -r=2147483647"},
      // A cut one level down skips a whole subtree, told as one skip.
      {__LINE__, "(5,((1),(2,3)))", player::max,
       "+r*$ +1* -1=5 +2$ +2.1 +2.1.1$ -2.1.1=1 -2.1=1 x2.2$ -2=1 -r=5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
    node root = evaluatedTree(c.text, c.root);
    plainRecorder recorder;
    EXPECT_EQ(root.getValue(), searchTree(root, recorder, c.root));
    EXPECT_EQ(c.events, recorder.events);
  }
}

TEST(searchTree, TellsTheWindowedVisitorWhatTheSearchKnows) {
  node root = evaluatedTree(example);
  windowRecorder recorder;
  EXPECT_EQ(3, searchTree(root, recorder));
  EXPECT_EQ(
      "enter r max [-inf,+inf]\n"
      "enter 1 min [-inf,+inf]\n"
      "enter 1.1 leaf [-inf,+inf]\n"
      "leave 1.1 3 exact [-inf,+inf] 3..3\n"
      "enter 1.2 leaf [-inf,3]\n"
      "leave 1.2 12 exact [-inf,3] 12..12\n"
      "enter 1.3 leaf [-inf,3]\n"
      "leave 1.3 8 exact [-inf,3] 8..8\n"
      "leave 1 3 exact [-inf,3] 3..3\n"
      "enter 2 min [3,+inf]\n"
      "enter 2.1 leaf [3,+inf]\n"
      "leave 2.1 2 exact [3,+inf] 2..2\n"
      "cut 2 2 [3,+inf] from 2\n"
      "skip 2.2\n"
      "skip 2.3\n"
      "leave 2 2 upper [3,+inf] -inf..2\n"
      "enter 3 min [3,+inf]\n"
      "enter 3.1 leaf [3,+inf]\n"
      "leave 3.1 14 exact [3,+inf] 14..14\n"
      "enter 3.2 leaf [3,14]\n"
      "leave 3.2 5 exact [3,14] 5..5\n"
      "enter 3.3 leaf [3,5]\n"
      "leave 3.3 2 exact [3,5] 2..2\n"
      "leave 3 2 exact [3,5] 2..2\n"
      "leave r 3 exact [3,+inf] 3..3\n",
      recorder.lines);
}

TEST(searchTree, OpensTheRangeOnTheSideAMaximizingCutLeaves) {
  // With the root minimizing, 3 stops at 14 with two children unread: it
  // is worth at least 14, and its range has no upper end.
  node root = evaluatedTree(example, player::min);
  windowRecorder recorder;
  EXPECT_EQ(6, searchTree(root, recorder, player::min));
  const std::string& lines = recorder.lines;
  EXPECT_NE(std::string::npos, lines.find("enter 3 max [-inf,6]\n"
                                          "enter 3.1 leaf [-inf,6]\n"
                                          "leave 3.1 14 exact [-inf,6] "
                                          "14..14\n"
                                          "cut 3 14 [-inf,6] from 2\n"
                                          "skip 3.2\nskip 3.3\n"
                                          "leave 3 14 lower [-inf,6] "
                                          "14..+inf\n"
                                          "leave r 6 exact [-inf,6] 6..6\n"))
      << lines;
  EXPECT_NE(std::string::npos, lines.find("leave 2 6 exact [6,12] 6..6\n"))
      << lines;
}

// ---------------------------------------------------------------------------
// Against a textbook alpha-beta on random trees.

// A random tree of about `budget` positions: groups of up to five items,
// some empty, leaves from a small range so that ties and cuts are common.
std::string randomTree(std::mt19937& random, int budget, int depth = 0) {
  std::uniform_int_distribution<int> items(0, 5);
  std::uniform_int_distribution<int> leaf(-4, 4);
  std::string text = "(";
  const int count = depth == 0 ? 1 + items(random) : items(random);
  for (int i = 0; i < count; ++i) {
    if (i != 0) text += ',';
    if (budget > 1 && random() % 3 == 0) {
      text += randomTree(random, budget / 3, depth + 1);
    } else {
      text += std::to_string(leaf(random));
    }
  }
  return text + ")";
}

// Alpha-beta as a textbook writes it, recursively: the value, the visits
// and every pruned path in order. `maximizingRoot` says who moves first;
// `strict` cuts only when a value passes the bound.
struct textbook {
  bool maximizingRoot = true;
  bool strict = false;
  std::uint64_t visited = 0;
  std::vector<std::string> pruned;
  std::string path;

  int search(node* n, int depth, int alpha, int beta) {
    ++visited;
    const int count = static_cast<int>(n->getChildCount());
    if (count == 0) return n->getValue();
    const bool maximizing = (depth % 2 == 0) == maximizingRoot;
    int value = maximizing ? INT_MIN : INT_MAX;
    const std::string here = path;
    for (int i = 0; i < count; ++i) {
      path = here + (here.empty() ? "" : ".") + std::to_string(i + 1);
      const int child = search(n->getChildAt(i), depth + 1, alpha, beta);
      value = maximizing ? std::max(value, child) : std::min(value, child);
      const bool stops =
          strict ? (maximizing ? value > beta : value < alpha)
                 : (maximizing ? value >= beta : value <= alpha);
      if (stops) {
        for (int j = i + 1; j < count; ++j) {
          pruned.push_back(here + (here.empty() ? "" : ".") +
                           std::to_string(j + 1));
        }
        path = here;
        return value;
      }
      if (maximizing) alpha = std::max(alpha, value);
      if (!maximizing) beta = std::min(beta, value);
    }
    path = here;
    return value;
  }
};

struct skipRecorder {
  paths path;
  std::uint64_t entered = 0;
  std::vector<std::string> skipped;
  std::vector<std::string> visited;  // every entered path, in order
  void enter(const searchStep& step) {
    visited.push_back(path.of(step));
    ++entered;
  }
  void skip(const searchStep& step) { skipped.push_back(path.of(step)); }
  void leave(const searchStep&, int) {}
};

TEST(searchTree, AgreesWithATextbookSearchOnRandomTrees) {
  std::mt19937 random(20261226);
  for (int round = 0; round < 2000; ++round) {
    const std::string text = randomTree(random, 40);
    const player rootPlayer = round % 2 == 0 ? player::max : player::min;
    SCOPED_TRACE(text + (rootPlayer == player::min ? " min" : " max"));
    node root = evaluatedTree(text, rootPlayer);
    textbook expected;
    expected.maximizingRoot = rootPlayer == player::max;
    const int value = expected.search(&root, 0, INT_MIN, INT_MAX);
    skipRecorder got;
    ASSERT_EQ(value, searchTree(root, got, rootPlayer));
    ASSERT_EQ(root.getValue(), value);
    ASSERT_EQ(expected.visited, got.entered);
    ASSERT_EQ(expected.pruned, got.skipped);
  }
}

// ---------------------------------------------------------------------------
// The tie rule.

// The pruned paths, "-" for none, then the positions visited.
std::string prunedUnder(std::string_view text, player rootPlayer,
                        cutRule rule) {
  node root = evaluatedTree(text, rootPlayer);
  skipRecorder got;
  searchTree(root, got, searchRules{rootPlayer, rule});
  std::string out;
  for (const std::string& path : got.skipped) out += path + " ";
  if (out.empty()) out = "- ";
  return out + "visits " + std::to_string(got.entered);
}

TEST(searchTree, CutsOnReachingTheBoundOrOnlyOnPassingItByTheRule) {
  struct Case {
    int line;
    const char* text;
    player root;
    const char* equal;
    const char* strict;
  };
  const Case cases[] = {
      // No value ties a bound: both rules prune 2.2 and 2.3.
      {__LINE__, example, player::max, "2.2 2.3 visits 11", "2.2 2.3 visits 11"},
      // 2.1's 3 ties alpha 3: equal cuts there; strict reads 2.2's 1, which
      // passes alpha at the last child, so nothing is left to skip.
      {__LINE__, "((3,3),(3,1))", player::max, "2.2 visits 6", "- visits 7"},
      // The same at a maximizing position: 2.1's 3 ties beta 3.
      {__LINE__, "((3,3),(3,9))", player::min, "2.2 visits 6", "- visits 7"},
      // Strict reads on through the ties 2 and 2 and cuts at 1 < alpha 2.
      {__LINE__, "((2,5),(2,2,1,7))", player::max, "2.2 2.3 2.4 visits 6",
       "2.4 visits 8"},
      // A tie two levels down: 1.2.1's 4 reaches beta 4 (from 1.1), so
      // equal skips 1.2.2; strict reads 1.2.2's 5, which passes it.
      {__LINE__, "((4,(4,5,0)),(1))", player::max, "1.2.2 1.2.3 visits 7",
       "1.2.3 visits 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
    EXPECT_EQ(c.equal, prunedUnder(c.text, c.root, cutRule::equal));
    EXPECT_EQ(c.strict, prunedUnder(c.text, c.root, cutRule::strict));
    // A player alone searches by the equal rule.
    node root = evaluatedTree(c.text, c.root);
    skipRecorder byPlayer;
    searchTree(root, byPlayer, c.root);
    EXPECT_EQ(std::string(c.equal).substr(0, 1) == "-",
              byPlayer.skipped.empty());
  }
}

TEST(searchTree, TellsTheCutItsRuleAndWindow) {
  node root = evaluatedTree("((2,5),(2,2,1,7))");
  windowRecorder got;
  searchTree(root, got, searchRules{player::max, cutRule::strict});
  EXPECT_NE(std::string::npos,
            got.lines.find("cut 2 1 [2,2] from 4\n"));
  struct ruleRecorder : windowRecorder {
    std::vector<cutRule> rules;
    void cut(const searchStep& step, const searchCut& cut) {
      rules.push_back(cut.rule);
      windowRecorder::cut(step, cut);
    }
  };
  for (cutRule rule : {cutRule::equal, cutRule::strict}) {
    ruleRecorder told;
    searchTree(root, told, searchRules{player::max, rule});
    ASSERT_EQ(1u, told.rules.size());
    EXPECT_EQ(rule, told.rules[0]);
  }
}

TEST(searchTree, StrictRuleAgreesWithATextbookSearchAndVisitsNoLess) {
  std::mt19937 random(1226);
  for (int round = 0; round < 2000; ++round) {
    const std::string text = randomTree(random, 40);
    const player rootPlayer = round % 2 == 0 ? player::max : player::min;
    SCOPED_TRACE(text + (rootPlayer == player::min ? " min" : " max"));
    node root = evaluatedTree(text, rootPlayer);
    textbook expected;
    expected.maximizingRoot = rootPlayer == player::max;
    expected.strict = true;
    const int value = expected.search(&root, 0, INT_MIN, INT_MAX);
    skipRecorder strict;
    ASSERT_EQ(value,
              searchTree(root, strict, searchRules{rootPlayer, cutRule::strict}));
    ASSERT_EQ(root.getValue(), value);
    ASSERT_EQ(expected.visited, strict.entered);
    ASSERT_EQ(expected.pruned, strict.skipped);
    // Every position the equal rule visits, the strict one visits too.
    skipRecorder equal;
    ASSERT_EQ(value, searchTree(root, equal, rootPlayer));
    std::vector<std::string> a = equal.visited, b = strict.visited;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    ASSERT_TRUE(std::includes(b.begin(), b.end(), a.begin(), a.end()));
  }
}

}  // namespace
