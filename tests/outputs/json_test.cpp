// The analysis as one JSON object (--json): the figures worked out by hand
// for small trees, the search's figures and pruned paths against a
// textbook alpha-beta on random trees, and the pruned paths past those the
// first search keeps.
#include "outputs/json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "search/search.h"
#include "support/tree_helpers.h"
#include "tree/tree.h"

namespace {

std::string jsonOf(std::string_view text) {
  node root = evaluatedTree(text);
  std::ostringstream out;
  writeJson(root, out);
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
         ", \"leaves_visited\": 1, \"pruned\": [], \"pruned_leaves\": []}}\n";
}

TEST(analysis, WritesTheFiguresWorkedOutByHand) {
  struct Case {
    int line;
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      // Move 2's first leaf, 2, is below the 3 that move 1 guarantees: its
      // 4 and 6 are pruned.
      {__LINE__, "((3,12,8),(2,4,6),(14,5,2))",
       "{\"value\": 3, \"best_moves\": [1], \"move_values\": [3, 2, 2], "
       "\"line\": [{\"move\": 1, \"value\": 3}, {\"move\": 1, \"value\": 3}], "
       "\"positions\": 13, \"leaves\": 9, \"height\": 2, \"alpha_beta\": "
       "{\"value\": 3, \"visited\": 11, \"leaves_visited\": 7, \"pruned\": "
       "[[2, 2], [2, 3]], \"pruned_leaves\": [4, 6]}}\n"},
      // A root without children keeps its start value.
      {__LINE__, "()",
       "{\"value\": -2147483648, \"best_moves\": [], \"move_values\": [], "
       "\"line\": [], \"positions\": 1, \"leaves\": 1, \"height\": 0, "
       "\"alpha_beta\": {\"value\": -2147483648, \"visited\": 1, "
       "\"leaves_visited\": 1, \"pruned\": [], \"pruned_leaves\": []}}\n"},
      // Ties: both 5s are best; the line takes the first. Nothing reaches
      // beta, so nothing is pruned.
      {__LINE__, "(5,3,5)",
       "{\"value\": 5, \"best_moves\": [1, 3], \"move_values\": [5, 3, 5], "
       "\"line\": [{\"move\": 1, \"value\": 5}], \"positions\": 4, "
       "\"leaves\": 3, \"height\": 1, \"alpha_beta\": {\"value\": 5, "
       "\"visited\": 4, \"leaves_visited\": 3, \"pruned\": [], "
       "\"pruned_leaves\": []}}\n"},
      // An empty minimizing group keeps 2147483647: it is the best move,
      // and reaching beta there cuts the root's other move, the leaf 5.
      {__LINE__, "((),5)",
       "{\"value\": 2147483647, \"best_moves\": [1], \"move_values\": "
       "[2147483647, 5], \"line\": [{\"move\": 1, \"value\": 2147483647}], "
       "\"positions\": 3, \"leaves\": 2, \"height\": 1, \"alpha_beta\": "
       "{\"value\": 2147483647, \"visited\": 2, \"leaves_visited\": 1, "
       "\"pruned\": [[2]], \"pruned_leaves\": [5]}}\n"},
      // An empty maximizing group keeps -2147483648, which is at alpha, but
      // it is its parent's only child: nothing is left to cut.
      {__LINE__, "((()),(4))",
       "{\"value\": 4, \"best_moves\": [2], \"move_values\": [-2147483648, "
       "4], \"line\": [{\"move\": 2, \"value\": 4}, {\"move\": 1, \"value\": "
       "4}], \"positions\": 5, \"leaves\": 2, \"height\": 2, \"alpha_beta\": "
       "{\"value\": 4, \"visited\": 5, \"leaves_visited\": 2, \"pruned\": "
       "[], \"pruned_leaves\": []}}\n"},
      // A cut on a maximizing level: the 6 reaches the beta of 4 that the
      // minimizing parent holds, so the 1 beside it is never looked at.
      {__LINE__, "((4,(6,1)))",
       "{\"value\": 4, \"best_moves\": [1], \"move_values\": [4], \"line\": "
       "[{\"move\": 1, \"value\": 4}, {\"move\": 1, \"value\": 4}], "
       "\"positions\": 6, \"leaves\": 3, \"height\": 3, \"alpha_beta\": "
       "{\"value\": 4, \"visited\": 5, \"leaves_visited\": 2, \"pruned\": "
       "[[1, 2, 2]], \"pruned_leaves\": [1]}}\n"},
      // Whole subtrees pruned: a path names the subtree's root only. The
      // second move's 1 is below alpha 5, so its group (7,8) is skipped,
      // and both its leaves are pruned leaves.
      {__LINE__, "((5,6),(1,(7,8)),(-2))",
       "{\"value\": 5, \"best_moves\": [1], \"move_values\": [5, 1, -2], "
       "\"line\": [{\"move\": 1, \"value\": 5}, {\"move\": 1, \"value\": 5}], "
       "\"positions\": 11, \"leaves\": 6, \"height\": 3, \"alpha_beta\": "
       "{\"value\": 5, \"visited\": 8, \"leaves_visited\": 4, \"pruned\": "
       "[[2, 2]], \"pruned_leaves\": [7, 8]}}\n"},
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

// Appends the values of the positions without children under `n`, `n`
// included, in written order.
void appendLeaves(node* n, std::vector<int>& leaves) {
  const int count = static_cast<int>(n->getChildCount());
  if (count == 0) leaves.push_back(n->getValue());
  for (int i = 0; i < count; ++i) appendLeaves(n->getChildAt(i), leaves);
}

TEST(analysis, SearchAgreesWithMinimaxOnRandomTrees) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 3000; ++round) {
    const std::string text = randomTree(random, 1 + round % 60);
    SCOPED_TRACE(text);
    node root = evaluatedTree(text);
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
    // visited, the pruned subtrees make up the whole tree. The pruned
    // leaves are those of the pruned subtrees, path by path.
    std::uint64_t prunedPositions = 0;
    std::vector<int> prunedLeaves;
    for (const auto& path : pruned) {
      node* n = follow(root, path);
      ASSERT_NE(nullptr, n);
      prunedPositions += measureTree(*n).positions;
      appendLeaves(n, prunedLeaves);
    }
    EXPECT_EQ(size.positions, figures.visited + prunedPositions);
    EXPECT_EQ(prunedLeaves,
              json["alpha_beta"]["pruned_leaves"].get<std::vector<int>>());
    EXPECT_EQ(size.leaves, figures.leavesVisited + prunedLeaves.size());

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

// ---------------------------------------------------------------------------
// The pruned paths past those the first search keeps.

// "((9),(1,2,2,...))": the second move is cut after its first leaf, and
// each of its other `pruned` leaves is a pruned path "[2, k]".
node flatCut(int pruned) {
  std::string text = "((9),(1";
  for (int i = 0; i < pruned; ++i) text += ",2";
  text += "))";
  return evaluatedTree(text);
}

TEST(jsonPrunedPaths, WritesEveryPathPastTheMovesItKeeps) {
  // Each path "[2, k]" keeps three numbers: 349,525 paths fit in the 2^20
  // kept, 400,000 do not, and are found again by a second search.
  for (const int pruned : {349'525, 400'000}) {
    SCOPED_TRACE(pruned);
    node root = flatCut(pruned);
    std::ostringstream out;
    writeJson(root, out);
    const std::string json = out.str();
    const std::string head = "\"pruned\": [[2, 2], [2, 3], ";
    ASSERT_NE(std::string::npos, json.find(head));
    // The paths end where the pruned leaves begin: every leaf past the
    // first is a 2, all of them listed.
    const std::size_t leavesAt = json.find(", \"pruned_leaves\": [");
    ASSERT_NE(std::string::npos, leavesAt);
    const std::string paths = json.substr(0, leavesAt);
    const std::string tail =
        "[2, " + std::to_string(pruned) + "], [2, " +
        std::to_string(pruned + 1) + "]]";
    ASSERT_GE(paths.size(), tail.size());
    EXPECT_EQ(tail, paths.substr(paths.size() - tail.size()));
    std::string leaves = ", \"pruned_leaves\": [";
    for (int i = 0; i < pruned; ++i) leaves += i ? ", 2" : "2";
    leaves += "]}}\n";
    EXPECT_EQ(leaves, json.substr(leavesAt));
    std::size_t pathCount = 0;
    for (std::size_t at = paths.find("[2, "); at != std::string::npos;
         at = paths.find("[2, ", at + 1)) {
      ++pathCount;
    }
    EXPECT_EQ(static_cast<std::size_t>(pruned), pathCount);
  }
}

}  // namespace
