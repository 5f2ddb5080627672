// The search as it happens, as text (--trace): traces worked out by hand,
// window by window, the names, the ASCII signs and the depth limit, the
// lines that start again at the margin far down, and the README and the
// manual page showing the example's trace as it is written.
#include "outputs/trace.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/example_outputs.h"
#include "support/trace_check.h"
#include "support/tree_helpers.h"
#include "tree/tree.h"

namespace {

std::string traceOf(std::string_view text, int depth = -1, bool ascii = false,
                    bool names = false) {
  node root = evaluatedTree(text);
  std::ostringstream out;
  writeTrace(root, out, depth, ascii, names);
  return out.str();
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

}  // namespace
