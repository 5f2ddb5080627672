// The analysis of an evaluated tree: figures worked out by hand for small
// trees, the JSON and the report written from them, and the properties that
// tie the search to minimax on random trees.
#include "analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <cctype>
#include <random>
#include <string_view>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "drawing.h"
#include "example_outputs.h"
#include "graph.h"
#include "reading.h"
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

// ---------------------------------------------------------------------------
// The minimizing player at the root.

// Every output of `text` with `root` moving at the root.
struct outputsOf {
  std::string json, report, drawing, graph;
  outputsOf(std::string_view text, player rootPlayer) {
    readingRules rules;
    rules.root = rootPlayer;
    node root = evaluateText(text, rules);
    std::ostringstream j, r, d, g;
    writeJson(root, j, rootPlayer);
    writeExplain(root, r, rootPlayer);
    drawTree(root, d, noDepthLimit, false, {}, rootPlayer);
    writeDot(root, g, noDepthLimit, {}, rootPlayer);
    json = j.str();
    report = r.str();
    drawing = d.str();
    graph = g.str();
  }
};

TEST(rootMin, GivesTheExamplesFiguresWorkedOutByHand) {
  const outputsOf min(example, player::min);
  EXPECT_EQ(exampleMinJson, min.json);
  EXPECT_EQ(exampleMinReport, min.report);
  EXPECT_EQ(exampleMinDrawing, min.drawing);
  EXPECT_EQ(exampleMinGraph, min.graph);
  // The default is the plain program's.
  const outputsOf max(example, player::max);
  EXPECT_EQ(exampleJson, max.json);
  EXPECT_EQ(exampleReport, max.report);
  EXPECT_EQ(exampleDrawing, max.drawing);
  EXPECT_EQ(exampleGraph, max.graph);
}

// A random tree without empty groups, with leaves from a small range (ties
// are common, and so are cuts) or at the edges of -2147483646 to
// 2147483646, written out twice: as is, and with every leaf negated.
void randomPair(std::mt19937& random, int budget, int depth, std::string& text,
                std::string& negated) {
  text += '(';
  negated += '(';
  const int items = 1 + static_cast<int>(random() % 5);
  for (int i = 0; i < items; ++i) {
    if (i) {
      text += ',';
      negated += ',';
    }
    if (depth < 6 && budget > 0 && random() % 3 == 0) {
      randomPair(random, budget / 2, depth + 1, text, negated);
      continue;
    }
    const int edge = 2147483646;
    const int pick = static_cast<int>(random() % 13);
    const int leaf = pick == 11 ? edge : pick == 12 ? -edge : pick - 5;
    text += std::to_string(leaf);
    negated += std::to_string(-leaf);
  }
  text += ')';
  negated += ')';
}

// `picture` with the roles swapped and every value negated: "max 3" and
// "min -3" change places, "leaf 3" becomes "leaf -3", "triangle" and
// "invtriangle" change places, and label="3" becomes label="-3".
std::string mirrored(const std::string& picture) {
  std::string out;
  std::size_t i = 0;
  auto at = [&](std::string_view word) {
    return picture.compare(i, word.size(), word) == 0;
  };
  while (i < picture.size()) {
    if (at("invtriangle")) {
      out += "triangle";
      i += 11;
      continue;
    }
    if (at("triangle")) {
      out += "invtriangle";
      i += 8;
      continue;
    }
    std::string_view role;
    for (std::string_view word : {"max ", "min ", "leaf ", "label=\""}) {
      if (at(word)) role = word;
    }
    const std::size_t sign = i + role.size();
    const bool negative = sign < picture.size() && picture[sign] == '-';
    const std::size_t digits = sign + negative;
    if (role.empty() || digits >= picture.size() ||
        !std::isdigit(static_cast<unsigned char>(picture[digits]))) {
      out += picture[i++];
      continue;
    }
    out += role == "max " ? "min " : role == "min " ? "max " : role;
    std::size_t end = digits;
    while (end < picture.size() &&
           std::isdigit(static_cast<unsigned char>(picture[end]))) {
      ++end;
    }
    const std::string number = picture.substr(digits, end - digits);
    if (!negative && number != "0") out += '-';
    out += number;
    i = end;
  }
  return out;
}

// With the root minimizing, a tree is worth what its negated tree is worth
// with the root maximizing, negated back; and the search visits and prunes
// the same positions, since negation maps each cut onto the other player's.
TEST(rootMin, EqualsTheNegatedTreeNegatedBack) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 1000; ++round) {
    std::string text, negated;
    randomPair(random, 1 + round % 50, 0, text, negated);
    SCOPED_TRACE(text);
    const outputsOf min(text, player::min);
    const outputsOf max(negated, player::max);
    const nlohmann::json a = nlohmann::json::parse(min.json);
    const nlohmann::json b = nlohmann::json::parse(max.json);
    EXPECT_EQ(a["value"], -b["value"].get<int>());
    EXPECT_EQ(a["best_moves"], b["best_moves"]);
    std::vector<int> moveValues = b["move_values"].get<std::vector<int>>();
    for (int& v : moveValues) v = -v;
    EXPECT_EQ(a["move_values"].get<std::vector<int>>(), moveValues);
    ASSERT_EQ(a["line"].size(), b["line"].size());
    for (std::size_t i = 0; i < a["line"].size(); ++i) {
      EXPECT_EQ(a["line"][i]["move"], b["line"][i]["move"]);
      EXPECT_EQ(a["line"][i]["value"], -b["line"][i]["value"].get<int>());
    }
    for (const char* key : {"positions", "leaves", "height"}) {
      EXPECT_EQ(a[key], b[key]) << key;
    }
    EXPECT_EQ(a["alpha_beta"]["value"], -b["alpha_beta"]["value"].get<int>());
    EXPECT_EQ(a["alpha_beta"]["visited"], b["alpha_beta"]["visited"]);
    EXPECT_EQ(a["alpha_beta"]["leaves_visited"],
              b["alpha_beta"]["leaves_visited"]);
    EXPECT_EQ(a["alpha_beta"]["pruned"], b["alpha_beta"]["pruned"]);
    EXPECT_EQ(min.drawing, mirrored(max.drawing));
    EXPECT_EQ(min.graph, mirrored(max.graph));
  }
}

}  // namespace
