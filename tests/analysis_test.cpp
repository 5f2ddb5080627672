// The analysis of an evaluated tree: figures worked out by hand for small
// trees, the JSON and the report written from them, and the properties that
// tie the search to minimax on random trees.
#include "analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "example_outputs.h"
#include "report.h"
#include "tree_helpers.h"

namespace {

node evaluated(std::string_view text) {
  node root = parseWhole(text);
  linkChildren(&root);
  minmax(&root);
  return root;
}

std::string jsonOf(std::string_view text) {
  node root = evaluated(text);
  std::ostringstream out;
  writeJson(root, out);
  return out.str();
}

std::string explainOf(std::string_view text) {
  node root = evaluated(text);
  std::ostringstream out;
  writeExplain(root, out);
  return out.str();
}

// The JSON of a chain of `depth` groups, the root's included, around the
// leaf 1: every position is worth 1 and the line runs down the chain.
std::string chainJson(int depth) {
  std::string line;
  for (int i = 0; i < depth; ++i) {
    line += i ? ", " : "";
    line += "{\"move\": 1, \"value\": 1}";
  }
  const std::string positions = std::to_string(depth + 1);
  return "{\"value\": 1, \"best_moves\": [1], \"move_values\": [1], "
         "\"line\": [" +
         line + "], \"positions\": " + positions +
         ", \"leaves\": 1, \"height\": " + std::to_string(depth) +
         ", \"alpha_beta\": {\"value\": 1, \"visited\": " + positions +
         ", \"leaves_visited\": 1, \"pruned\": []}}\n";
}

TEST(analysis, WritesTheFiguresWorkedOutByHand) {
  struct Case {
    int line;
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      // Move 2's first leaf, 2, is below the 3 that move 1 guarantees.
      {__LINE__, "((3,12,8),(2,4,6),(14,5,2))",
       "{\"value\": 3, \"best_moves\": [1], \"move_values\": [3, 2, 2], "
       "\"line\": [{\"move\": 1, \"value\": 3}, {\"move\": 1, \"value\": 3}], "
       "\"positions\": 13, \"leaves\": 9, \"height\": 2, \"alpha_beta\": "
       "{\"value\": 3, \"visited\": 11, \"leaves_visited\": 7, \"pruned\": "
       "[[2, 2], [2, 3]]}}\n"},
      // A root without children keeps its start value.
      {__LINE__, "()",
       "{\"value\": -2147483648, \"best_moves\": [], \"move_values\": [], "
       "\"line\": [], \"positions\": 1, \"leaves\": 1, \"height\": 0, "
       "\"alpha_beta\": {\"value\": -2147483648, \"visited\": 1, "
       "\"leaves_visited\": 1, \"pruned\": []}}\n"},
      // Ties: both 5s are best; the line takes the first. Nothing reaches
      // beta, so nothing is pruned.
      {__LINE__, "(5,3,5)",
       "{\"value\": 5, \"best_moves\": [1, 3], \"move_values\": [5, 3, 5], "
       "\"line\": [{\"move\": 1, \"value\": 5}], \"positions\": 4, "
       "\"leaves\": 3, \"height\": 1, \"alpha_beta\": {\"value\": 5, "
       "\"visited\": 4, \"leaves_visited\": 3, \"pruned\": []}}\n"},
      // An empty minimizing group keeps 2147483647: it is the best move,
      // and reaching beta there cuts the root's other move.
      {__LINE__, "((),5)",
       "{\"value\": 2147483647, \"best_moves\": [1], \"move_values\": "
       "[2147483647, 5], \"line\": [{\"move\": 1, \"value\": 2147483647}], "
       "\"positions\": 3, \"leaves\": 2, \"height\": 1, \"alpha_beta\": "
       "{\"value\": 2147483647, \"visited\": 2, \"leaves_visited\": 1, "
       "\"pruned\": [[2]]}}\n"},
      // An empty maximizing group keeps -2147483648, which is at alpha, but
      // it is its parent's only child: nothing is left to cut.
      {__LINE__, "((()),(4))",
       "{\"value\": 4, \"best_moves\": [2], \"move_values\": [-2147483648, "
       "4], \"line\": [{\"move\": 2, \"value\": 4}, {\"move\": 1, \"value\": "
       "4}], \"positions\": 5, \"leaves\": 2, \"height\": 2, \"alpha_beta\": "
       "{\"value\": 4, \"visited\": 5, \"leaves_visited\": 2, \"pruned\": "
       "[]}}\n"},
      // A cut on a maximizing level: the 6 reaches the beta of 4 that the
      // minimizing parent holds, so the 1 beside it is never looked at.
      {__LINE__, "((4,(6,1)))",
       "{\"value\": 4, \"best_moves\": [1], \"move_values\": [4], \"line\": "
       "[{\"move\": 1, \"value\": 4}, {\"move\": 1, \"value\": 4}], "
       "\"positions\": 6, \"leaves\": 3, \"height\": 3, \"alpha_beta\": "
       "{\"value\": 4, \"visited\": 5, \"leaves_visited\": 2, \"pruned\": "
       "[[1, 2, 2]]}}\n"},
      // Whole subtrees pruned: a path names the subtree's root only. The
      // second move's 1 is below alpha 5, so its group (7,8) is skipped.
      {__LINE__, "((5,6),(1,(7,8)),(-2))",
       "{\"value\": 5, \"best_moves\": [1], \"move_values\": [5, 1, -2], "
       "\"line\": [{\"move\": 1, \"value\": 5}, {\"move\": 1, \"value\": 5}], "
       "\"positions\": 11, \"leaves\": 6, \"height\": 3, \"alpha_beta\": "
       "{\"value\": 5, \"visited\": 8, \"leaves_visited\": 4, \"pruned\": "
       "[[2, 2]]}}\n"},
      // A chain at the depth limit: one position a level, the leaf below.
      {__LINE__, nested(maxDepth, "1"), chainJson(maxDepth)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const std::string json = jsonOf(c.text);
    EXPECT_EQ(c.json, json);
    EXPECT_TRUE(nlohmann::json::accept(json));
  }
}

TEST(analysis, ExplainsInAFewShortLines) {
  struct Case {
    int line;
    std::string text;
    std::string report;
  };
  const Case cases[] = {
      {__LINE__, example, exampleReport},
      {__LINE__, "()",
       "value:        -2147483648\n"
       "to move:      max, the maximizing player\n"
       "best move:    none, the root has no moves\n"
       "move values:  none\n"
       "line of play: none\n"
       "size:         1 position, 1 without children, height 0\n"
       "alpha-beta:   value -2147483648, visits 1 of 1 position and 1 of 1 "
       "without children\n"
       "pruned:       none\n"},
      // A list of seven is shown whole, a longer one by five entries and a
      // count of the rest: seven tied moves among eight, and the last
      // move's 1, below alpha 9, cuts its seven siblings.
      {__LINE__, "(9,9,9,9,9,9,9,(1,2,3,4,5,6,7,8))",
       "value:        9\n"
       "to move:      max, the maximizing player\n"
       "best moves:   1, 2, 3, 4, 5, 6, 7\n"
       "move values:  1: 9, 2: 9, 3: 9, 4: 9, 5: 9, and 3 more\n"
       "line of play: 1 (9)\n"
       "size:         17 positions, 15 without children, height 2\n"
       "alpha-beta:   value 9, visits 10 of 17 positions and 8 of 15 without "
       "children\n"
       "pruned:       8.2, 8.3, 8.4, 8.5, 8.6, 8.7, 8.8\n"},
      // Eight tied moves, and eight pruned leaves: five and "3 more".
      {__LINE__, "(9,9,9,9,9,9,9,9,(1,2,3,4,5,6,7,8,9))",
       "value:        9\n"
       "to move:      max, the maximizing player\n"
       "best moves:   1, 2, 3, 4, 5, and 3 more\n"
       "move values:  1: 9, 2: 9, 3: 9, 4: 9, 5: 9, and 4 more\n"
       "line of play: 1 (9)\n"
       "size:         19 positions, 17 without children, height 2\n"
       "alpha-beta:   value 9, visits 11 of 19 positions and 9 of 17 without "
       "children\n"
       "pruned:       9.2, 9.3, 9.4, 9.5, 9.6, and 3 more\n"},
      {__LINE__, nested(8, "4"),
       "value:        4\n"
       "to move:      max, the maximizing player\n"
       "best move:    1\n"
       "move value:   1: 4\n"
       "line of play: 1 (4), 1 (4), 1 (4), 1 (4), 1 (4), and 3 more\n"
       "size:         9 positions, 1 without children, height 8\n"
       "alpha-beta:   value 4, visits 9 of 9 positions and 1 of 1 without "
       "children\n"
       "pruned:       none\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    EXPECT_EQ(c.report, explainOf(c.text));
  }
}

TEST(analysis, LeavesTheNodesBoundsAndValuesAsTheyAre) {
  node root = evaluated("((3,12,8),(2,4,6),(14,5,2))");
  const std::string before = values(&root);
  std::ostringstream sink;
  writeJson(root, sink);
  writeExplain(root, sink);
  EXPECT_EQ(before, values(&root));
  node* pruned = root.getChildAt(1)->getChildAt(1);
  EXPECT_EQ(INT_MIN, pruned->getAlpha());
  EXPECT_EQ(INT_MAX, pruned->getBeta());
}

// ---------------------------------------------------------------------------
// Properties on random trees.

// A random tree text of about `budget` positions: groups of up to five
// items, some empty, leaves from a small range so that ties are common.
std::string randomTree(std::mt19937& random, int budget, int depth = 0) {
  std::string text = "(";
  const int items = static_cast<int>(random() % 6);
  for (int i = 0; i < items && budget > 0; ++i) {
    if (i) text += ',';
    --budget;
    if (depth < 7 && random() % 3 == 0) {
      text += randomTree(random, budget / 2, depth + 1);
    } else {
      text += std::to_string(static_cast<int>(random() % 11) - 5);
    }
  }
  return text + ")";
}

// Alpha-beta as a textbook writes it, recursively, for comparison: the
// value, and every pruned path in order, and the count of visits.
struct referenceSearch {
  std::vector<std::vector<std::size_t>> pruned;
  std::uint64_t visited = 0;
  std::vector<std::size_t> path;

  int search(node* n, int alpha, int beta) {
    ++visited;
    const int count = static_cast<int>(n->getChildCount());
    if (count == 0) return n->getValue();
    const bool maximizing = n->getLevel() % 2 == 0;
    int value = maximizing ? INT_MIN : INT_MAX;
    for (int i = 0; i < count; ++i) {
      path.push_back(static_cast<std::size_t>(i) + 1);
      const int child = search(n->getChildAt(i), alpha, beta);
      path.pop_back();
      value = maximizing ? std::max(value, child) : std::min(value, child);
      const bool stop = maximizing ? value >= beta : value <= alpha;
      if (stop) {
        for (int j = i + 1; j < count; ++j) {
          path.push_back(static_cast<std::size_t>(j) + 1);
          pruned.push_back(path);
          path.pop_back();
        }
        return value;
      }
      if (maximizing) alpha = std::max(alpha, value);
      if (!maximizing) beta = std::min(beta, value);
    }
    return value;
  }
};

node* follow(node& root, const std::vector<std::size_t>& path) {
  node* n = &root;
  for (std::size_t move : path) {
    if (move < 1 || move > n->getChildCount()) return nullptr;
    n = n->getChildAt(static_cast<int>(move) - 1);
  }
  return n;
}

TEST(analysis, SearchAgreesWithMinimaxOnRandomTrees) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 3000; ++round) {
    const std::string text = randomTree(random, 1 + round % 60);
    SCOPED_TRACE(text);
    node root = evaluated(text);
    const treeSize size = measureTree(root);

    const searchFigures figures = searchFiguresOf(root);
    ASSERT_EQ(root.getValue(), figures.value);

    // The one-search figures agree with the separate walks.
    struct noVisitor {
      void enter(const searchStep&) {}
      void skip(const searchStep&) {}
      void leave(const searchStep&, int) {}
    } none;
    const treeAnalysis together = analyzeTree(root, none);
    EXPECT_EQ(size.positions, together.size.positions);
    EXPECT_EQ(size.leaves, together.size.leaves);
    EXPECT_EQ(size.height, together.size.height);
    EXPECT_EQ(figures.visited, together.search.visited);
    EXPECT_EQ(figures.leavesVisited, together.search.leavesVisited);
    EXPECT_EQ(figures.pruned, together.search.pruned);

    referenceSearch reference;
    EXPECT_EQ(root.getValue(), reference.search(&root, INT_MIN, INT_MAX));
    EXPECT_EQ(reference.visited, figures.visited);
    EXPECT_EQ(reference.pruned.size(), figures.pruned);

    const nlohmann::json json = nlohmann::json::parse(jsonOf(text));
    EXPECT_EQ(figures.value, json["alpha_beta"]["value"]);
    EXPECT_EQ(figures.visited, json["alpha_beta"]["visited"]);
    EXPECT_EQ(figures.leavesVisited, json["alpha_beta"]["leaves_visited"]);
    EXPECT_EQ(size.positions, json["positions"]);
    const auto pruned = json["alpha_beta"]["pruned"]
                            .get<std::vector<std::vector<std::size_t>>>();
    EXPECT_EQ(reference.pruned, pruned);

    // Every pruned path names a real position; with what the search
    // visited, the pruned subtrees make up the whole tree.
    std::uint64_t prunedPositions = 0;
    for (const auto& path : pruned) {
      node* n = follow(root, path);
      ASSERT_NE(nullptr, n);
      prunedPositions += measureTree(*n).positions;
    }
    EXPECT_EQ(size.positions, figures.visited + prunedPositions);

    // The line ends at a position without children, every step worth the
    // root's value.
    const std::vector<lineStep> line = lineOfPlay(root);
    std::vector<std::size_t> linePath;
    for (const lineStep& step : line) {
      EXPECT_EQ(root.getValue(), step.value);
      linePath.push_back(step.move);
    }
    node* end = follow(root, linePath);
    ASSERT_NE(nullptr, end);
    EXPECT_EQ(0u, end->getChildCount());
    EXPECT_LE(line.size(), static_cast<std::size_t>(size.height));
  }
}

}  // namespace
