// The Graphviz graph of an evaluated tree: exact bytes for small trees
// worked out by hand, every graph of a table rendered by the real dot
// without a warning, its structure counted, the render checks on random
// trees, and the pictures labelled with what the search knows.
#include "outputs/dot.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "outputs/request.h"
#include "outputs/tree_drawing.h"
#include "support/example_outputs.h"
#include "support/render_check.h"
#include "support/tree_helpers.h"
#include "tree/tree.h"

namespace {

// Any negative depth draws every level, noDepthLimit among them.
constexpr int allLevels = -1;

std::string graphOf(const std::string& text, int depth) {
  node root = evaluatedTree(text);
  std::ostringstream out;
  writeDot(root, out, depth);
  return out.str();
}

std::string slurp(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

const std::string head = "digraph tarvok {\n  rankdir=TB;\n  ordering=out;\n";

TEST(writeDot, WritesOneStatementALine) {
  struct Case {
    int line;
    std::string text;
    int depth;
    std::string graph;
  };
  const Case cases[] = {
      // The search skips move 2's 4 and 6: grey, dashed.
      {__LINE__, example, allLevels, exampleGraph},
      // A pruned subtree is drawn whole, every edge into it dashed.
      {__LINE__, "((5,6),(1,(7,8)),(-2))", allLevels,
       head + "  0 [shape=triangle, label=\"5\"];\n"
              "  1 [shape=invtriangle, label=\"5\"];\n"
              "  0 -> 1 [style=bold];\n"
              "  2 [shape=box, label=\"5\"];\n"
              "  1 -> 2 [style=bold];\n"
              "  3 [shape=box, label=\"6\"];\n"
              "  1 -> 3;\n"
              "  4 [shape=invtriangle, label=\"1\"];\n"
              "  0 -> 4;\n"
              "  5 [shape=box, label=\"1\"];\n"
              "  4 -> 5;\n"
              "  6 [shape=triangle, label=\"8\", color=grey, fontcolor=grey];\n"
              "  4 -> 6 [style=dashed, color=grey];\n"
              "  7 [shape=box, label=\"7\", color=grey, fontcolor=grey];\n"
              "  6 -> 7 [style=dashed, color=grey];\n"
              "  8 [shape=box, label=\"8\", color=grey, fontcolor=grey];\n"
              "  6 -> 8 [style=dashed, color=grey];\n"
              "  9 [shape=invtriangle, label=\"-2\"];\n"
              "  0 -> 9;\n"
              "  10 [shape=box, label=\"-2\"];\n"
              "  9 -> 10;\n"
              "}\n"},
      // Cut at the limit inside the pruned subtree: its rest is grey too.
      {__LINE__, "((5,6),(1,(7,8)),(-2))", 2,
       head + "  0 [shape=triangle, label=\"5\"];\n"
              "  1 [shape=invtriangle, label=\"5\"];\n"
              "  0 -> 1 [style=bold];\n"
              "  2 [shape=box, label=\"5\"];\n"
              "  1 -> 2 [style=bold];\n"
              "  3 [shape=box, label=\"6\"];\n"
              "  1 -> 3;\n"
              "  4 [shape=invtriangle, label=\"1\"];\n"
              "  0 -> 4;\n"
              "  5 [shape=box, label=\"1\"];\n"
              "  4 -> 5;\n"
              "  6 [shape=triangle, label=\"8\", color=grey, fontcolor=grey];\n"
              "  4 -> 6 [style=dashed, color=grey];\n"
              "  7 [shape=plaintext, label=\"2 positions\", color=grey, "
              "fontcolor=grey];\n"
              "  6 -> 7 [style=dashed, color=grey];\n"
              "  9 [shape=invtriangle, label=\"-2\"];\n"
              "  0 -> 9;\n"
              "  10 [shape=box, label=\"-2\"];\n"
              "  9 -> 10;\n"
              "}\n"},
      // One node for all below each position on the last level, named by
      // the first of them; the line of play runs on into move 1's.
      {__LINE__, "((5,6),(1,(7,8)),(-2))", 1,
       head + "  0 [shape=triangle, label=\"5\"];\n"
              "  1 [shape=invtriangle, label=\"5\"];\n"
              "  0 -> 1 [style=bold];\n"
              "  2 [shape=plaintext, label=\"2 positions\"];\n"
              "  1 -> 2 [style=bold];\n"
              "  4 [shape=invtriangle, label=\"1\"];\n"
              "  0 -> 4;\n"
              "  5 [shape=plaintext, label=\"4 positions\"];\n"
              "  4 -> 5;\n"
              "  9 [shape=invtriangle, label=\"-2\"];\n"
              "  0 -> 9;\n"
              "  10 [shape=plaintext, label=\"1 position\"];\n"
              "  9 -> 10;\n"
              "}\n"},
      {__LINE__, "((5,6),(1,(7,8)),(-2))", 0,
       head + "  0 [shape=triangle, label=\"5\"];\n"
              "  1 [shape=plaintext, label=\"10 positions\"];\n"
              "  0 -> 1 [style=bold];\n"
              "}\n"},
      // Empty groups are boxes at their start values; reaching the
      // largest value cuts even the root's moves.
      {__LINE__, "()", allLevels,
       head + "  0 [shape=box, label=\"-2147483648\"];\n}\n"},
      {__LINE__, "()", 0,
       head + "  0 [shape=box, label=\"-2147483648\"];\n}\n"},
      {__LINE__, "((),5)", allLevels,
       head + "  0 [shape=triangle, label=\"2147483647\"];\n"
              "  1 [shape=box, label=\"2147483647\"];\n"
              "  0 -> 1 [style=bold];\n"
              "  2 [shape=box, label=\"5\", color=grey, fontcolor=grey];\n"
              "  0 -> 2 [style=dashed, color=grey];\n"
              "}\n"},
      // Ties: the line takes the first.
      {__LINE__, "((4,4),(4,7))", allLevels,
       head + "  0 [shape=triangle, label=\"4\"];\n"
              "  1 [shape=invtriangle, label=\"4\"];\n"
              "  0 -> 1 [style=bold];\n"
              "  2 [shape=box, label=\"4\"];\n"
              "  1 -> 2 [style=bold];\n"
              "  3 [shape=box, label=\"4\"];\n"
              "  1 -> 3;\n"
              "  4 [shape=invtriangle, label=\"4\"];\n"
              "  0 -> 4;\n"
              "  5 [shape=box, label=\"4\"];\n"
              "  4 -> 5;\n"
              "  6 [shape=box, label=\"7\", color=grey, fontcolor=grey];\n"
              "  4 -> 6 [style=dashed, color=grey];\n"
              "}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text
                                    << " depth " << c.depth);
    EXPECT_EQ(c.graph, graphOf(c.text, c.depth));
  }
}

// What dot made of a graph.
struct rendering {
  int status = -1;
  std::string svg;
  std::string err;
};

// Renders `graph` with `dot -Tsvg`, in a scratch directory.
rendering renderWithDot(const std::string& graph) {
  rendering done;
  char pattern[] = "/tmp/tarvok_dot_XXXXXX";
  if (mkdtemp(pattern) == nullptr) return done;
  const std::filesystem::path directory = pattern;
  const std::filesystem::path in = directory / "in.dot";
  const std::filesystem::path out = directory / "out.svg";
  const std::filesystem::path err = directory / "err.txt";
  std::ofstream(in, std::ios::binary) << graph;
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    close(fd);
    execl(TARVOK_DOT, TARVOK_DOT, "-Tsvg", "-o", out.c_str(), in.c_str(),
          static_cast<char*>(nullptr));
    _exit(126);
  }
  int status = 0;
  waitpid(child, &status, 0);
  done.status =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  done.svg = slurp(out);
  done.err = slurp(err);
  std::filesystem::remove_all(directory);
  return done;
}

// How often `what` stands in `text`.
std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t found = 0;
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + what.size())) {
    ++found;
  }
  return found;
}

// Fails the test, naming the package, when the build found no dot.
bool haveDot() {
  if (std::string(TARVOK_DOT).empty() || access(TARVOK_DOT, X_OK) != 0) {
    ADD_FAILURE() << "the --dot tests render with Graphviz's dot, and the "
                     "build found none (TARVOK_DOT_PROGRAM is '"
                  << TARVOK_DOT
                  << "'): install the package graphviz (scripts/test "
                     "does), then configure again";
    return false;
  }
  return true;
}

// A random tree text: groups of up to five items, some empty, leaves from
// a small range so that ties and cuts are common.
std::string randomTree(std::mt19937& random, int& budget, int depth = 0) {
  std::string text = "(";
  const int items = static_cast<int>(random() % 6);
  for (int i = 0; i < items && budget > 0; ++i) {
    if (i != 0) text += ',';
    --budget;
    if (depth < 6 && random() % 3 == 0) {
      text += randomTree(random, budget, depth + 1);
    } else {
      text += std::to_string(static_cast<int>(random() % 9) - 4);
    }
  }
  return text + ")";
}

TEST(writeDot, RendersWithDotAsCounted) {
  if (!haveDot()) return;
  std::mt19937 random(20261222);
  int budget = 400;
  const std::string large = randomTree(random, budget);
  struct Case {
    int line;
    std::string text;
    int depth;
    std::uint64_t nodes;
    std::uint64_t bold;    // one a step of the line of play
    std::uint64_t dashed;  // one into each pruned position drawn
  };
  const Case cases[] = {
      {__LINE__, "((3,12,8),(2,4,6),(14,5,2))", allLevels, 13, 2, 2},
      {__LINE__, "((3,12,8),(2,4,6),(14,5,2))", 1, 7, 2, 0},
      {__LINE__, "((5,6),(1,(7,8)),(-2))", allLevels, 11, 2, 3},
      {__LINE__, "((5,6),(1,(7,8)),(-2))", 2, 10, 2, 2},
      {__LINE__, "(((3,5),(6,9)),((1,2),(0,-1)))", allLevels, 15, 3, 4},
      {__LINE__, "()", allLevels, 1, 0, 0},
      {__LINE__, "((),5)", allLevels, 3, 1, 1},
      {__LINE__, "((()),(4))", allLevels, 5, 2, 0},
      {__LINE__, "(-2147483647,2147483647)", allLevels, 3, 1, 0},
      {__LINE__, nested(maxDepth, "1"), 3, 5, 4, 0},
      {__LINE__, nested(200, "1"), allLevels, 201, 200, 0},
      {__LINE__, large, allLevels, 0, 0, 0},
      {__LINE__, large, 2, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "line " << c.line << ": depth " << c.depth);
    node root = evaluatedTree(c.text);
    std::ostringstream out;
    writeDot(root, out, c.depth);
    const std::string graph = out.str();
    // The counts of the rows without figures come from the analysis.
    const renderCheck::counts want =
        c.nodes != 0 ? renderCheck::counts{0, c.nodes, c.bold, c.dashed}
                     : renderCheck::expectedCounts(
                           root, c.depth < 0 ? std::numeric_limits<int>::max()
                                             : c.depth);
    const renderCheck::counts found = renderCheck::graphCounts(
        graph, [](const char* what) { ADD_FAILURE() << what; });
    EXPECT_EQ(want.nodes, found.nodes);
    EXPECT_EQ(want.bold, found.bold);
    EXPECT_EQ(want.dashed, found.dashed);

    const rendering done = renderWithDot(graph);
    EXPECT_EQ(0, done.status);
    EXPECT_EQ("", done.err);
    // dot read every node and edge as one of its own.
    EXPECT_EQ(want.nodes, occurrences(done.svg, "class=\"node\""));
    EXPECT_EQ(want.nodes - 1, occurrences(done.svg, "class=\"edge\""));
  }
}

TEST(writeDot, KeepsItsCountsOnRandomTrees) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    int budget = 1 + static_cast<int>(random() % 200);
    const std::string text = randomTree(random, budget);
    SCOPED_TRACE(text);
    node root = evaluatedTree(text);
    renderCheck::check(root, [](const char* what) { ADD_FAILURE() << what; });
  }
}

TEST(writeDot, DrawsAChainAtTheNestingLimit) {
  node root = evaluatedTree(nested(maxDepth, "1"));
  std::ostringstream out;
  writeDot(root, out, allLevels);
  const std::string graph = out.str();
  const renderCheck::counts found = renderCheck::graphCounts(
      graph, [](const char* what) { ADD_FAILURE() << what; });
  EXPECT_EQ(static_cast<std::uint64_t>(maxDepth) + 1, found.nodes);
  EXPECT_EQ(static_cast<std::uint64_t>(maxDepth), found.bold);
  EXPECT_EQ(0u, found.dashed);
  const std::string tail =
      "  10000 [shape=box, label=\"1\"];\n  9999 -> 10000 [style=bold];\n}\n";
  ASSERT_GE(graph.size(), tail.size());
  EXPECT_EQ(tail, graph.substr(graph.size() - tail.size()));
}

TEST(search, LabelsThePicturesWithWhatTheSearchKnows) {
  node root = evaluatedTree("(((3,5),(6,9)),((1,2),(0,-1)))");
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

}  // namespace
