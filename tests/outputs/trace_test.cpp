// The search as it happens: the events searchTree tells a visitor that
// follows the window, the trace and the JSON trace written from them, and
// the names of positions. Traces worked out by hand, then properties that
// tie the events to minimax and to the search's other outputs on random
// trees.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis.h"
#include "drawing.h"
#include "example_outputs.h"
#include "graph.h"
#include "json_trace.h"
#include "names.h"
#include "report.h"
#include "trace.h"
#include "tree_helpers.h"
#include "../fuzz/trace_check.h"

namespace {

node evaluated(std::string_view text) {
  node root = parseWhole(text);
  linkChildren(&root);
  minmax(&root);
  return root;
}

std::string jsonTraceOf(std::string_view text, int depth = -1) {
  node root = evaluated(text);
  std::ostringstream out;
  writeJsonTrace(root, out, depth);
  return out.str();
}

std::string traceOf(std::string_view text, int depth = -1, bool ascii = false,
                    bool names = false) {
  node root = evaluated(text);
  std::ostringstream out;
  writeTrace(root, out, depth, ascii, names);
  return out.str();
}

TEST(trace, WritesTheExampleEventByEvent) {
  EXPECT_EQ(exampleJsonTrace, jsonTraceOf(example));
  EXPECT_EQ(exampleTrace, traceOf(example));
  // Every line is one JSON object, the root's path [].
  std::istringstream lines(exampleJsonTrace);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    SCOPED_TRACE(line);
    const nlohmann::json event = nlohmann::json::parse(line);
    EXPECT_TRUE(event["path"].is_array());
    ++count;
  }
  EXPECT_EQ(23, count);
}


std::string fileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// The text between the line `after` and the next line `end`, or "" if
// there is none.
std::string blockAfter(const std::string& text, const std::string& after,
                       const std::string& end) {
  const std::size_t from = text.find(after);
  if (from == std::string::npos) return "";
  const std::size_t start = from + after.size();
  const std::size_t stop = text.find(end, start);
  return stop == std::string::npos ? "" : text.substr(start, stop - start);
}

// The manual page's text as it reads: its escapes for "-", "'", "≤", "≥".
std::string unescaped(std::string text) {
  const std::pair<std::string, std::string> escapes[] = {
      {"\\-", "-"}, {"\\(aq", "'"}, {"\\[u2264]", "≤"}, {"\\[u2265]", "≥"}};
  for (const auto& [from, to] : escapes) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos;
         at += to.size()) {
      text.replace(at, from.size(), to);
    }
  }
  return text;
}

// The README and the manual page show the example's trace as tarvok
// writes it.
TEST(trace, IsDocumentedAsWritten) {
  const std::string readme = fileText(TARVOK_DOC_DIR "/../README.md");
  const std::string page = unescaped(fileText(TARVOK_DOC_DIR "/tarvok.1"));
  const std::string command =
      "$ echo '((3,12,8),(2,4,6),(14,5,2))' | tarvok --trace -\n";
  EXPECT_EQ(exampleTrace, blockAfter(readme, command, "```"));
  EXPECT_EQ(exampleTrace, blockAfter(page, command, ".EE"));
  std::string move2;
  const std::vector<std::string> lines = traceCheck::linesOf(exampleJsonTrace);
  for (std::size_t i = 9; i < 14; ++i) move2 += lines[i] + "\n";
  EXPECT_EQ(move2, blockAfter(readme, "The lines of move 2 of the example:\n\n```\n", "```"));
  EXPECT_EQ(move2, blockAfter(page, "tarvok --trace --json - | sed -n 10,14p\n", ".EE"));
}

// Traces worked out by hand, window by window.
TEST(trace, FollowsTheWindowAsWorkedOutByHand) {
  struct Case {
    int line;
    const char* text;
    const char* trace;
  };
  const Case cases[] = {
      // The books' example: the second maximizing position returns 6 as a
      // lower bound, the second minimizing one 2 as an upper bound.
      {__LINE__, "(((3,5),(6,9)),((1,2),(0,-1)))",
       "enter root: max [-inf, +inf]\n"
       "  enter 1: min [-inf, +inf]\n"
       "    enter 1.1: max [-inf, +inf]\n"
       "      enter 1.1.1: leaf [-inf, +inf]\n"
       "      leave 1.1.1: 3 [-inf, +inf]\n"
       "      enter 1.1.2: leaf [3, +inf]\n"
       "      leave 1.1.2: 5 [3, +inf]\n"
       "    leave 1.1: 5 [5, +inf]\n"
       "    enter 1.2: max [-inf, 5]\n"
       "      enter 1.2.1: leaf [-inf, 5]\n"
       "      leave 1.2.1: 6 [-inf, 5]\n"
       "    cut 1.2: 6 ≥ beta 5, skips 1.2.2\n"
       "    leave 1.2: ≥ 6 [-inf, 5]\n"
       "  leave 1: 5 [-inf, 5]\n"
       "  enter 2: min [5, +inf]\n"
       "    enter 2.1: max [5, +inf]\n"
       "      enter 2.1.1: leaf [5, +inf]\n"
       "      leave 2.1.1: 1 [5, +inf]\n"
       "      enter 2.1.2: leaf [5, +inf]\n"
       "      leave 2.1.2: 2 [5, +inf]\n"
       "    leave 2.1: 2 [5, +inf]\n"
       "  cut 2: 2 ≤ alpha 5, skips 2.2\n"
       "  leave 2: ≤ 2 [5, +inf]\n"
       "leave root: 5 [5, +inf]\n"},
      // A stop at the last child skips nothing: no cut, and exact.
      {__LINE__, "((5),(9,3))",
       "enter root: max [-inf, +inf]\n"
       "  enter 1: min [-inf, +inf]\n"
       "    enter 1.1: leaf [-inf, +inf]\n"
       "    leave 1.1: 5 [-inf, +inf]\n"
       "  leave 1: 5 [-inf, 5]\n"
       "  enter 2: min [5, +inf]\n"
       "    enter 2.1: leaf [5, +inf]\n"
       "    leave 2.1: 9 [5, +inf]\n"
       "    enter 2.2: leaf [5, 9]\n"
       "    leave 2.2: 3 [5, 9]\n"
       "  leave 2: 3 [5, 9]\n"
       "leave root: 5 [5, +inf]\n"},
      // An empty group on the first level is worth 2147483647, which
      // reaches beta: the root stops, and is only known to be at least it.
      {__LINE__, "((),(3,()))",
       "enter root: max [-inf, +inf]\n"
       "  enter 1: leaf [-inf, +inf]\n"
       "  leave 1: 2147483647 [-inf, +inf]\n"
       "cut root: 2147483647 ≥ beta +inf, skips 2\n"
       "leave root: ≥ 2147483647 [-inf, +inf]\n"},
      // One on the second level is worth -2147483648: a stop at the last
      // child, and the window's end stays -inf.
      {__LINE__, "((3,()),(2))",
       "enter root: max [-inf, +inf]\n"
       "  enter 1: min [-inf, +inf]\n"
       "    enter 1.1: leaf [-inf, +inf]\n"
       "    leave 1.1: 3 [-inf, +inf]\n"
       "    enter 1.2: leaf [-inf, 3]\n"
       "    leave 1.2: -2147483648 [-inf, 3]\n"
       "  leave 1: -2147483648 [-inf, 3]\n"
       "  enter 2: min [-inf, +inf]\n"
       "    enter 2.1: leaf [-inf, +inf]\n"
       "    leave 2.1: 2 [-inf, +inf]\n"
       "  leave 2: 2 [-inf, 2]\n"
       "leave root: 2 [2, +inf]\n"},
      // Ties: a value equal to alpha stops the search; one equal to beta
      // leaves the window as it is.
      {__LINE__, "((3,3),(3,1))",
       "enter root: max [-inf, +inf]\n"
       "  enter 1: min [-inf, +inf]\n"
       "    enter 1.1: leaf [-inf, +inf]\n"
       "    leave 1.1: 3 [-inf, +inf]\n"
       "    enter 1.2: leaf [-inf, 3]\n"
       "    leave 1.2: 3 [-inf, 3]\n"
       "  leave 1: 3 [-inf, 3]\n"
       "  enter 2: min [3, +inf]\n"
       "    enter 2.1: leaf [3, +inf]\n"
       "    leave 2.1: 3 [3, +inf]\n"
       "  cut 2: 3 ≤ alpha 3, skips 2.2\n"
       "  leave 2: ≤ 3 [3, +inf]\n"
       "leave root: 3 [3, +inf]\n"},
      // A bound below an exact value: the root relies on the exact one.
      {__LINE__, "(((8,9)),7)",
       "enter root: max [-inf, +inf]\n"
       "  enter 1: min [-inf, +inf]\n"
       "    enter 1.1: max [-inf, +inf]\n"
       "      enter 1.1.1: leaf [-inf, +inf]\n"
       "      leave 1.1.1: 8 [-inf, +inf]\n"
       "      enter 1.1.2: leaf [8, +inf]\n"
       "      leave 1.1.2: 9 [8, +inf]\n"
       "    leave 1.1: 9 [9, +inf]\n"
       "  leave 1: 9 [-inf, 9]\n"
       "  enter 2: leaf [9, +inf]\n"
       "  leave 2: 7 [9, +inf]\n"
       "leave root: 9 [9, +inf]\n"},
      // A root without children.
      {__LINE__, "()",
       "enter root: leaf [-inf, +inf]\n"
       "leave root: -2147483648 [-inf, +inf]\n"},
      {__LINE__, "5",
       "enter root: leaf [-inf, +inf]\n"
       "leave root: -2147483648 [-inf, +inf]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
    EXPECT_EQ(c.trace, traceOf(c.text));
  }
}

TEST(trace, WritesTheSameEventsAsJsonLines) {
  EXPECT_EQ(
      "{\"event\": \"enter\", \"path\": [], \"player\": \"leaf\", \"alpha\": "
      "-2147483648, \"beta\": 2147483647}\n"
      "{\"event\": \"leave\", \"path\": [], \"value\": -2147483648, "
      "\"bound\": \"exact\", \"alpha\": -2147483648, \"beta\": 2147483647}\n",
      jsonTraceOf("()"));
  EXPECT_EQ(
      "{\"event\": \"enter\", \"path\": [], \"player\": \"max\", \"alpha\": "
      "-2147483648, \"beta\": 2147483647}\n"
      "{\"event\": \"enter\", \"path\": [1], \"player\": \"leaf\", \"alpha\": "
      "-2147483648, \"beta\": 2147483647}\n"
      "{\"event\": \"leave\", \"path\": [1], \"value\": 2147483647, "
      "\"bound\": \"exact\", \"alpha\": -2147483648, \"beta\": 2147483647}\n"
      "{\"event\": \"cut\", \"path\": [], \"value\": 2147483647, \"alpha\": "
      "-2147483648, \"beta\": 2147483647, \"skipped\": [[2], [3]]}\n"
      "{\"event\": \"leave\", \"path\": [], \"value\": 2147483647, "
      "\"bound\": \"lower\", \"alpha\": -2147483648, \"beta\": 2147483647}\n",
      jsonTraceOf("((),(3,()),4)"));
}

TEST(trace, ModifiersAndDepth) {
  const std::string worked = "(((3,5),(6,9)),((1,2),(0,-1)))";
  // Names after each path, the skipped ones' too; ASCII signs.
  EXPECT_EQ(
      "enter root A: max [-inf, +inf]\n"
      "  enter 1 B: min [-inf, +inf]\n"
      "  leave 1 B: 5 [-inf, 5]\n"
      "  enter 2 C: min [5, +inf]\n"
      "  cut 2 C: 2 <= alpha 5, skips 2.2 G\n"
      "  leave 2 C: <= 2 [5, +inf]\n"
      "leave root A: 5 [5, +inf]\n",
      traceOf(worked, 1, true, true));
  const std::vector<std::string> lines =
      traceCheck::linesOf(traceOf(worked, 2, true, true));
  ASSERT_EQ(14u, lines.size());
  EXPECT_EQ("    enter 1.2 E: max [-inf, 5]", lines[4]);
  EXPECT_EQ("    cut 1.2 E: 6 >= beta 5, skips 1.2.2 K", lines[5]);
  EXPECT_EQ("    leave 1.2 E: >= 6 [-inf, 5]", lines[6]);
  EXPECT_EQ("enter root A: max [-inf, +inf]\nleave root A: 5 [5, +inf]\n",
            traceOf(worked, 0, false, true));
}

// A chain at the nesting limit: lines past 16 levels start again at the
// margin after "[16] ", "[32] ", ..., as the drawing's do; every path is
// whole.
TEST(trace, RestartsDeepLinesAtTheMargin) {
  const std::string text = traceOf(nested(10000, "7"));
  const std::vector<std::string> lines = traceCheck::linesOf(text);
  ASSERT_EQ(20002u, lines.size());  // the root, 9999 groups and the leaf
  auto path = [](int depth) {
    std::string p = "1";
    for (int i = 1; i < depth; ++i) p += ".1";
    return p;
  };
  EXPECT_EQ(std::string(32, ' ') + "enter " + path(16) + ": max [-inf, +inf]",
            lines[16]);
  EXPECT_EQ("[16]   enter " + path(17) + ": min [-inf, +inf]", lines[17]);
  EXPECT_EQ("[16] " + std::string(32, ' ') + "enter " + path(32) +
                ": max [-inf, +inf]",
            lines[32]);
  EXPECT_EQ("[32]   enter " + path(33) + ": min [-inf, +inf]", lines[33]);
  EXPECT_EQ("[9984] " + std::string(32, ' ') + "enter " + path(10000) +
                ": leaf [-inf, +inf]",
            lines[10000]);
  EXPECT_EQ("[9984] " + std::string(32, ' ') + "leave " + path(10000) +
                ": 7 [-inf, +inf]",
            lines[10001]);
  EXPECT_EQ("[9984] " + std::string(30, ' ') + "leave " + path(9999) +
                ": 7 [-inf, 7]",
            lines[10002]);
  EXPECT_EQ("leave root: 7 [7, +inf]", lines.back());
  // To a depth, the chain's first levels only.
  EXPECT_EQ(
      "enter root: max [-inf, +inf]\n"
      "  enter 1: min [-inf, +inf]\n"
      "  leave 1: 7 [-inf, 7]\n"
      "leave root: 7 [7, +inf]\n",
      traceOf(nested(10000, "7"), 1));
}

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
  node root = evaluated("(((3,5),(6,9)),((1,2),(0,-1)))");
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

TEST(search, LabelsThePicturesWithWhatTheSearchKnows) {
  node root = evaluated("(((3,5),(6,9)),((1,2),(0,-1)))");
  std::ostringstream tree;
  drawTree(root, tree, -1, false, {true, false});
  EXPECT_EQ(
      "max 5 [5, +inf] *\n"
      "├── min 5 [-inf, 5] *\n"
      "│   ├── max 5 [5, +inf] *\n"
      "│   │   ├── leaf 3\n"
      "│   │   └── leaf 5 *\n"
      "│   └── max ≥ 6 [-inf, 5]\n"
      "│       ├── leaf 6\n"
      "│       └── pruned, 1 position\n"
      "└── min ≤ 2 [5, +inf]\n"
      "    ├── max 2 [5, +inf]\n"
      "    │   ├── leaf 1\n"
      "    │   └── leaf 2\n"
      "    └── pruned, 3 positions\n",
      tree.str());
  // To a depth: the labels below still go to the positions they belong to.
  std::ostringstream shallow;
  drawTree(root, shallow, 1, true, {true, true});
  EXPECT_EQ(
      "A max 5 [5, +inf] *\n"
      "|-- B min 5 [-inf, 5] *\n"
      "|   `-- not drawn, 6 positions *\n"
      "`-- C min <= 2 [5, +inf]\n"
      "    `-- not drawn, 6 positions\n",
      shallow.str());
  std::ostringstream graph;
  writeDot(root, graph, 1, {true, true});
  EXPECT_EQ(
      "digraph tarvok {\n  rankdir=TB;\n  ordering=out;\n"
      "  0 [shape=triangle, label=\"A: 5\\n[5, +inf]\"];\n"
      "  1 [shape=invtriangle, label=\"B: 5\\n[-inf, 5]\"];\n"
      "  0 -> 1 [style=bold];\n"
      "  2 [shape=plaintext, label=\"6 positions\"];\n"
      "  1 -> 2 [style=bold];\n"
      "  8 [shape=invtriangle, label=\"C: ≤ 2\\n[5, +inf]\"];\n"
      "  0 -> 8;\n"
      "  9 [shape=plaintext, label=\"6 positions\"];\n"
      "  8 -> 9;\n"
      "}\n",
      graph.str());
  // Pruned subtrees keep their grey shapes and dashed edges, without a
  // value, and with a name when there are names.
  std::ostringstream whole;
  writeDot(root, whole, -1, {true, false});
  EXPECT_NE(std::string::npos,
            whole.str().find("  12 [shape=triangle, label=\"\", color=grey, "
                             "fontcolor=grey];\n  8 -> 12 [style=dashed, "
                             "color=grey];\n  13 [shape=box, label=\"\", "
                             "color=grey, fontcolor=grey];\n"));
  std::ostringstream named;
  writeDot(root, named, 2, {true, true});
  EXPECT_NE(std::string::npos,
            named.str().find("  12 [shape=triangle, label=\"G\", color=grey, "
                             "fontcolor=grey];\n  8 -> 12 [style=dashed, "
                             "color=grey];\n  13 [shape=plaintext, label=\"2 "
                             "positions\", color=grey, fontcolor=grey];\n"));
}

// ---------------------------------------------------------------------------
// Properties on random trees.

// A random tree text: groups of up to five items, some of them empty,
// leaves from a small range so that ties are common, up to seven levels.
std::string randomTree(std::mt19937& random, int budget, int depth = 0) {
  std::string text = "(";
  const int items = static_cast<int>(random() % 6);
  for (int i = 0; i < items && budget > 0; ++i) {
    if (i) text += ',';
    --budget;
    if (depth < 7 && random() % 3 == 0) {
      text += randomTree(random, budget / 2, depth + 1);
    } else {
      text += std::to_string(static_cast<int>(random() % 9) - 4);
    }
  }
  return text + ")";
}

TEST(trace, AgreesWithMinimaxAndTheSearchOnRandomTrees) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 1500; ++round) {
    const std::string text = randomTree(random, 1 + round % 50);
    SCOPED_TRACE(text);
    node root = evaluated(text);
    int failures = 0;
    traceCheck::check(root, [&](const std::string& what) {
      if (failures++ < 3) ADD_FAILURE() << what;
    });
    if (failures != 0) break;

    // The skipped paths are the JSON's pruned ones, in order.
    std::ostringstream json;
    writeJson(root, json);
    const auto pruned = nlohmann::json::parse(json.str())["alpha_beta"]["pruned"]
                            .get<std::vector<std::vector<std::size_t>>>();
    std::vector<std::vector<std::size_t>> skipped;
    std::istringstream events(jsonTraceOf(text));
    for (std::string line; std::getline(events, line);) {
      const nlohmann::json event = nlohmann::json::parse(line);
      if (event["event"] != "cut") continue;
      for (const auto& path : event["skipped"]) {
        skipped.push_back(path.get<std::vector<std::size_t>>());
      }
    }
    EXPECT_EQ(pruned, skipped);
  }
}

}  // namespace
