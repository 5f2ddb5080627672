// Question pictures (--blank), drawn by the whole walk: every position,
// the leaves' values alone, no mark of the search; and the same node ids,
// shapes and names as the answer's picture.
#include "outputs/whole_walk.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>
#include <string>

#include "outputs/dot.h"
#include "outputs/tree_drawing.h"
#include "support/tree_helpers.h"
#include "tree/tree.h"

namespace {

// Passed to walkWhole as its visitor: each call to enter or leave appends one token and a space to
// the same string, so a single comparison checks the visits, their order and their nesting.
struct stepRecorder {
  std::string steps;
  // A token is the depth and the move number, "$" for the last of its siblings and "*" on the line
  // of play. "+2.3$" is thus the third and last child on level 2. The expected strings hold no
  // "*", so a step marked as on the line fails the test.
  void enter(const searchStep& s) {
    steps += "+" + std::to_string(s.depth) + "." + std::to_string(s.move) +
             (s.last ? "$" : "") + (s.onLine ? "*" : "") + " ";
  }
  // The "-" is a separator, not a sign: a value of -2147483648 is written "--2147483648". The step
  // isn't recorded, since each leave closes the latest enter still open.
  void leave(const searchStep&, int value) {
    steps += "-" + std::to_string(value) + " ";
  }
};

TEST(walkWhole, MeetsEveryPositionInTextOrder) {
  // 2.2 and 2.3 are pruned by the search; the whole walk meets them. The
  // empty group 2.3 maximizes: it holds, and gives move 2, -2147483648.
  node root = evaluatedTree("((3,12),(2,4,()),5)");
  stepRecorder got;
  walkWhole(root, got);
  EXPECT_EQ("+0.0$ +1.1 +2.1 -3 +2.2$ -12 -3 +1.2 +2.1 -2 +2.2 -4 +2.3$ "
            "--2147483648 --2147483648 +1.3$ -5 -5 ",
            got.steps);
  // A root without children still gets both calls, and leaves with its start value.
  node leaf = evaluatedTree("()");
  stepRecorder alone;
  walkWhole(leaf, alone);
  EXPECT_EQ("+0.0$ --2147483648 ", alone.steps);
}

// `root` goes both to the evaluation and to the renderer, so that the two agree on who moves
// first. The drawing is in ASCII signs.
std::string drawn(const char* text, int depth, pictureLabels labels,
                  bool dot, player root = player::max) {
  node tree = evaluatedTree(text, root);
  std::ostringstream out;
  if (dot) {
    writeDot(tree, out, depth, labels, root);
  } else {
    drawTree(tree, out, depth, true, labels, root);
  }
  return out.str();
}

TEST(blankPictures, DrawTheQuestion) {
  struct Case {
    int line;
    const char* text;
    int depth;
    bool names;
    bool dot;
    player root;
    const char* picture;
  };
  // Names run level by level, ids depth first: in the DOT case with names, C has id 4, after B's
  // leaves. A depth limit doesn't renumber: in the last case the box under node 1 takes id 2, its
  // first undrawn position, and 3 stays unused.
  const Case cases[] = {
      // The pruned leaves 4 and 6 are drawn as any other; no " *".
      {__LINE__, "((3,12),(2,4,6))", noDepthLimit, false, false, player::max,
       "max\n"
       "|-- min\n"
       "|   |-- leaf 3\n"
       "|   `-- leaf 12\n"
       "`-- min\n"
       "    |-- leaf 2\n"
       "    |-- leaf 4\n"
       "    `-- leaf 6\n"},
      {__LINE__, "((3,12),(2,4,6))", noDepthLimit, true, false, player::min,
       "A min\n"
       "|-- B max\n"
       "|   |-- D leaf 3\n"
       "|   `-- E leaf 12\n"
       "`-- C max\n"
       "    |-- F leaf 2\n"
       "    |-- G leaf 4\n"
       "    `-- H leaf 6\n"},
      {__LINE__, "((3,(1,2)),7)", 1, true, false, player::max,
       "A max\n"
       "|-- B min\n"
       "|   `-- not drawn, 4 positions\n"
       "`-- C leaf 7\n"},
      {__LINE__, "((3,12),(2,4))", noDepthLimit, true, true, player::max,
       "digraph tarvok {\n  rankdir=TB;\n  ordering=out;\n"
       "  0 [shape=triangle, label=\"A\"];\n"
       "  1 [shape=invtriangle, label=\"B\"];\n  0 -> 1;\n"
       "  2 [shape=box, label=\"D: 3\"];\n  1 -> 2;\n"
       "  3 [shape=box, label=\"E: 12\"];\n  1 -> 3;\n"
       "  4 [shape=invtriangle, label=\"C\"];\n  0 -> 4;\n"
       "  5 [shape=box, label=\"F: 2\"];\n  4 -> 5;\n"
       "  6 [shape=box, label=\"G: 4\"];\n  4 -> 6;\n"
       "}\n"},
      {__LINE__, "((3,12),(2,4))", 1, false, true, player::max,
       "digraph tarvok {\n  rankdir=TB;\n  ordering=out;\n"
       "  0 [shape=triangle, label=\"\"];\n"
       "  1 [shape=invtriangle, label=\"\"];\n  0 -> 1;\n"
       "  2 [shape=plaintext, label=\"2 positions\"];\n  1 -> 2;\n"
       "  4 [shape=invtriangle, label=\"\"];\n  0 -> 4;\n"
       "  5 [shape=plaintext, label=\"2 positions\"];\n  4 -> 5;\n"
       "}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
    pictureLabels labels;
    labels.names = c.names;
    labels.blank = true;
    EXPECT_EQ(c.picture, drawn(c.text, c.depth, labels, c.dot, c.root));
  }
}

// Each node statement's id to its shape and the name its label starts with.
std::map<std::string, std::string> nodesOf(const std::string& dot) {
  std::map<std::string, std::string> nodes;
  std::istringstream lines(dot);
  for (std::string line; std::getline(lines, line);) {
    // Edges and the graph's own lines carry no shape and are passed over.
    const std::size_t shape = line.find(" [shape=");
    if (shape == std::string::npos) continue;
    const std::size_t label = line.find("label=\"", shape) + 7;
    // The name ends at the colon before a value or at the closing quote. "D: 3" gives "D", while a
    // box for undrawn positions keeps its whole text, so its count is compared too.
    const std::size_t nameEnd = line.find_first_of(":\"", label);
    // Past the indent of two, `  2 [shape=box, label="D: 3"];` maps "2" to "box D".
    nodes[line.substr(2, shape - 2)] =
        line.substr(shape + 8, line.find(',', shape) - shape - 8) + " " +
        line.substr(label, nameEnd - label);
  }
  return nodes;
}

TEST(blankPictures, HaveTheAnswersIdsShapesAndNames) {
  // A fixed seed gives the same 300 trees on every run.
  std::mt19937 random(1226);
  for (int round = 0; round < 300; ++round) {
    std::string text = "(";
    for (int i = 0; i < 3; ++i) {
      text += i ? ",(" : "(";
      const int n = 1 + static_cast<int>(random() % 3);
      for (int j = 0; j < n; ++j) {
        // Leaves from 0 to 4 only, so that ties and cuts are frequent.
        text += (j ? "," : "") + std::to_string(random() % 5);
      }
      text += ")";
    }
    text += ")";
    SCOPED_TRACE(text);
    // Every third round stops at level 1, above the leaves, which brings the boxes for undrawn
    // positions into the comparison.
    const int depth = round % 3 == 0 ? 1 : noDepthLimit;
    pictureLabels answer{true, true, false};
    pictureLabels question{false, true, true};
    const std::string answerDot = drawn(text.c_str(), depth, answer, true);
    const std::string questionDot = drawn(text.c_str(), depth, question, true);
    ASSERT_EQ(nodesOf(answerDot), nodesOf(questionDot));
    EXPECT_EQ(std::string::npos, questionDot.find("grey"));
    EXPECT_EQ(std::string::npos, questionDot.find("bold"));
    // The shape "invtriangle" doesn't contain "inf", so only a window's infinite end could match
    // here.
    EXPECT_EQ(std::string::npos, questionDot.find("inf"));
  }
}

}  // namespace
