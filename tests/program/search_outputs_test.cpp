// The search's own outputs through the real program: --trace and
// --trace --json with each input, the modifiers --search and --names, and
// which options go together.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/example_outputs.h"
#include "support/messages.h"
#include "support/run_binary.h"

namespace {

// The cases name tree.txt by its bare name, so the file has to be in place before a run begins.
// Each test gets a fixture of its own, and so a newly written file, whatever an earlier test did.
class searchOutputs : public programTest {
 protected:
  // Runs before each test body.
  void SetUp() override {
    // The base set-up comes first because the write below uses directory, which this class does
    // not set itself.
    programTest::SetUp();
    // The line break inside the tree is deliberate: the case that reads this file expects the same
    // exampleTrace as those given example directly, so layout must not change the events. The
    // stream is a temporary, closed at the end of the statement, and the text is therefore on disk
    // before a program starts.
    std::ofstream(directory / "tree.txt") << "((3,12,8),\n(2,4,6),(14,5,2))\n";
  }
};

// One run and all that is expected of it. The rows are brace-initialized by position, so moving a
// field means changing every row of both tables.
struct Case {
  // Filled from __LINE__ in the row itself, because a failure inside check would otherwise point
  // only at check.
  int line;
  // Handed to start unchanged. Its first braces hold the arguments and the second the standard
  // input; the third goes with -f, and left empty there it leads to the file-not-found message.
  invocation how;
  // In these tables 0 is a completed run, 1 a tree that could not be read or output that could not
  // be written, and 2 a usage error.
  int status;
  // Compared whole, so an empty string in an error row demands that nothing was printed before the
  // failure.
  std::string out;
  // Also compared whole: a successful row with "" here fails on a stray warning or prompt.
  std::string err;
};

// Uses EXPECT and not ASSERT, so a wrong status still lets both texts be compared, and the error
// text often explains the status. The scoped trace adds the row's line to each of the three
// failures.
void check(const Case& c, binaryRun done) {
  SCOPED_TRACE(testing::Message() << "line " << c.line);
  EXPECT_EQ(c.status, done.status);
  EXPECT_EQ(c.out, done.out);
  EXPECT_EQ(c.err, done.err);
}

// The same tree must give the same events whichever way it arrives and wherever the options stand.
// A depth limit drops events but leaves the search alone: --trace=0 prints two lines, yet the root
// still leaves with 3, found from leaves two levels down.
TEST_F(searchOutputs, TraceWithEveryInput) {
  // A window printed on leaving is not narrowed by a child that reaches its other bound. With max
  // at the root, move 3 starts with alpha 3; leaves 14 and 5 bring beta to 5, then 2 falls below
  // alpha and beta stays 5. That 2 is the last leaf, so nothing is skipped, no cut is written and
  // the bound is "exact"; move 2 meets its 2 first, skips two leaves and reports "upper".
  const Case cases[] = {
      {__LINE__, {{"--trace", "-f"}, {}, example}, 0, exampleTrace, ""},
      {__LINE__, {{"tree.txt", "--trace"}, {}, {}}, 0, exampleTrace, ""},
      {__LINE__, {{"--trace", "-"}, example, {}}, 0, exampleTrace, ""},
      // The prompt stays off standard output.
      {__LINE__, {{"--trace"}, example + " rest\n", {}}, 0, exampleTrace, ""},
      {__LINE__,
       {{"--trace", "--json", "-f"}, {}, example},
       0,
       exampleJsonTrace,
       ""},
      {__LINE__,
       {{"--json", "tree.txt", "--trace=9"}, {}, {}},
       0,
       exampleJsonTrace,
       ""},
      {__LINE__,
       {{"--trace", "--json", "--json", "--trace"}, example, {}},
       0,
       exampleJsonTrace,
       ""},
      // With the minimizing player at the root, worked by hand: move 1 is
      // worth 12 and sets beta; move 2, 6, lowers it; move 3's first leaf,
      // 14, reaches 6 and its two other leaves are skipped.
      {__LINE__,
       {{"--root=min", "--trace=1", "--json", "-f"}, {}, example},
       0,
       "{\"event\": \"enter\", \"path\": [], \"player\": \"min\", \"alpha\": "
       "-2147483648, \"beta\": 2147483647}\n"
       "{\"event\": \"enter\", \"path\": [1], \"player\": \"max\", \"alpha\": "
       "-2147483648, \"beta\": 2147483647}\n"
       "{\"event\": \"leave\", \"path\": [1], \"value\": 12, \"bound\": "
       "\"exact\", \"alpha\": 12, \"beta\": 2147483647}\n"
       "{\"event\": \"enter\", \"path\": [2], \"player\": \"max\", \"alpha\": "
       "-2147483648, \"beta\": 12}\n"
       "{\"event\": \"leave\", \"path\": [2], \"value\": 6, \"bound\": "
       "\"exact\", \"alpha\": 6, \"beta\": 12}\n"
       "{\"event\": \"enter\", \"path\": [3], \"player\": \"max\", \"alpha\": "
       "-2147483648, \"beta\": 6}\n"
       "{\"event\": \"cut\", \"path\": [3], \"value\": 14, \"alpha\": "
       "-2147483648, \"beta\": 6, \"skipped\": [[3, 2], [3, 3]]}\n"
       "{\"event\": \"leave\", \"path\": [3], \"value\": 14, \"bound\": "
       "\"lower\", \"alpha\": -2147483648, \"beta\": 6}\n"
       "{\"event\": \"leave\", \"path\": [], \"value\": 6, \"bound\": "
       "\"exact\", \"alpha\": -2147483648, \"beta\": 6}\n",
       ""},
      {__LINE__,
       {{"--root=min", "--tree=1", "--search", "-f"}, {}, example},
       0,
       "min 6 [-inf, 6] *\n"
       "├── max 12 [12, +inf]\n"
       "│   └── not drawn, 3 positions\n"
       "├── max 6 [6, 12] *\n"
       "│   └── not drawn, 3 positions *\n"
       "└── max ≥ 14 [-inf, 6]\n"
       "    └── not drawn, 3 positions\n",
       ""},
      // Only the events of the root and its moves.
      {__LINE__,
       {{"--trace=1", "--json", "-f"}, {}, example},
       0,
       "{\"event\": \"enter\", \"path\": [], \"player\": \"max\", \"alpha\": "
       "-2147483648, \"beta\": 2147483647}\n"
       "{\"event\": \"enter\", \"path\": [1], \"player\": \"min\", \"alpha\": "
       "-2147483648, \"beta\": 2147483647}\n"
       "{\"event\": \"leave\", \"path\": [1], \"value\": 3, \"bound\": "
       "\"exact\", \"alpha\": -2147483648, \"beta\": 3}\n"
       "{\"event\": \"enter\", \"path\": [2], \"player\": \"min\", \"alpha\": "
       "3, \"beta\": 2147483647}\n"
       "{\"event\": \"cut\", \"path\": [2], \"value\": 2, \"alpha\": 3, "
       "\"beta\": 2147483647, \"skipped\": [[2, 2], [2, 3]]}\n"
       "{\"event\": \"leave\", \"path\": [2], \"value\": 2, \"bound\": "
       "\"upper\", \"alpha\": 3, \"beta\": 2147483647}\n"
       "{\"event\": \"enter\", \"path\": [3], \"player\": \"min\", \"alpha\": "
       "3, \"beta\": 2147483647}\n"
       "{\"event\": \"leave\", \"path\": [3], \"value\": 2, \"bound\": "
       "\"exact\", \"alpha\": 3, \"beta\": 5}\n"
       "{\"event\": \"leave\", \"path\": [], \"value\": 3, \"bound\": "
       "\"exact\", \"alpha\": 3, \"beta\": 2147483647}\n",
       ""},
      {__LINE__,
       {{"--trace=0", "-f"}, {}, example},
       0,
       "enter root: max [-inf, +inf]\nleave root: 3 [3, +inf]\n",
       ""},
      // Errors as in every other mode, nothing on standard output.
      {__LINE__,
       {{"--trace", "-f"}, {}, {}},
       1,
       "",
       "File not found, or could not be opened.\n"},
      {__LINE__,
       {{"--trace", "--json", "-f"}, {}, example, output::full},
       1,
       "",
       "tarvok: cannot write to standard output\n"},
  };
  // Each row starts a run of its own, and a failed row does not stop the later ones.
  for (const Case& c : cases) check(c, start(c.how));
}

// Refused combinations must end with status 2, an exact message and empty standard output. Here
// --json modifies --trace and is no rival output, so --json --trace --explain is reported as a
// clash of --trace and --explain alone.
TEST_F(searchOutputs, ModifiersGoOnlyWithTheOutputsTheyChange) {
  // Starts with a space because it is appended to the pair of options, which the rows name in the
  // order given on the command line.
  const std::string excludes = " exclude each other: give one of them";
  const std::string ascii =
      "--ascii goes with --tree, and with --trace without --json";
  const std::string search = "--search goes with --tree and --dot";
  const std::string names =
      "--names goes with --explain, --json, --tree, --dot, --trace and "
      "--html";
  // With names, the example's JSON trace ends each event with the name of
  // its position, lettered breadth first: A the root, B to D its moves, E
  // to M their leaves; the cut is C's.
  std::string namedTrace;
  {
    const char* const eventNames[] = {"A", "B", "E", "E", "F", "F", "G", "G",
                                      "B", "C", "H", "H", "C", "C", "D", "K",
                                      "K", "L", "L", "M", "M", "D", "A"};
    // Start of the next event not yet copied.
    std::size_t from = 0;
    for (const char* name : eventNames) {
      // Each event is one line, so a brace followed by a newline marks its end. The copy stops
      // before that brace, leaving room for the name inside the object.
      const std::size_t end = exampleJsonTrace.find("}\n", from);
      namedTrace += exampleJsonTrace.substr(from, end - from) +
                    ", \"name\": \"" + name + "\"}\n";
      // Steps over the brace and the newline. With one name too many, find would return npos and
      // this sum would wrap round to 1.
      from = end + 2;
    }
    // Proves that names and events match in number: too few names leave from short of the end, and
    // one too many sends it back to 1.
    EXPECT_EQ(exampleJsonTrace.size(), from);
  }
  const Case cases[] = {
      {__LINE__,
       {{"--trace", "--explain", "-f"}, {}, example},
       2,
       "",
       usageError("--trace and --explain" + excludes)},
      {__LINE__,
       {{"--tree", "--trace", "-f"}, {}, example},
       2,
       "",
       usageError("--tree and --trace" + excludes)},
      {__LINE__,
       {{"--trace", "--json", "--dot", "-f"}, {}, example},
       2,
       "",
       usageError("--trace and --dot" + excludes)},
      {__LINE__,
       {{"--json", "--trace", "--explain", "-f"}, {}, example},
       2,
       "",
       usageError("--trace and --explain" + excludes)},
      {__LINE__,
       {{"--trace=x", "-f"}, {}, example},
       2,
       "",
       usageError("--trace=DEPTH takes a number of levels, 0 or more, not "
                  "'x'")},
      {__LINE__,
       {{"--search=1", "-f"}, {}, example},
       2,
       "",
       usageError("option '--search' takes no value")},
      {__LINE__,
       {{"--names=", "-f"}, {}, example},
       2,
       "",
       usageError("option '--names' takes no value")},
      // --ascii: --tree and the text trace.
      {__LINE__, {{"--ascii", "-f"}, {}, example}, 2, "", usageError(ascii)},
      {__LINE__,
       {{"--ascii", "--dot", "-f"}, {}, example},
       2,
       "",
       usageError(ascii)},
      {__LINE__,
       {{"--ascii", "--trace", "--json", "-f"}, {}, example},
       2,
       "",
       usageError(ascii)},
      {__LINE__,
       {{"--ascii", "--explain", "-f"}, {}, example},
       2,
       "",
       usageError(ascii)},
      // --search: the two pictures.
      {__LINE__, {{"--search", "-f"}, {}, example}, 2, "", usageError(search)},
      {__LINE__,
       {{"--search", "--trace", "-f"}, {}, example},
       2,
       "",
       usageError(search)},
      {__LINE__,
       {{"--search", "--explain", "-f"}, {}, example},
       2,
       "",
       usageError(search)},
      {__LINE__,
       {{"--json", "--search", "-f"}, {}, example},
       2,
       "",
       usageError(search)},
      // --names: all but the plain value; JSON too, as an exercise's key.
      {__LINE__, {{"-f", "--names"}, {}, example}, 2, "", usageError(names)},
      {__LINE__,
       {{"--names", "--json", "-f"}, {}, example},
       0,
       "{\"value\": 3, \"best_moves\": [1], \"move_values\": [3, 2, 2], "
       "\"line\": [{\"move\": 1, \"value\": 3}, {\"move\": 1, \"value\": "
       "3}], \"positions\": 13, \"leaves\": 9, \"height\": 2, "
       "\"alpha_beta\": {\"value\": 3, \"visited\": 11, \"leaves_visited\": "
       "7, \"pruned\": [[2, 2], [2, 3]], \"pruned_leaves\": [4, 6]}, "
       "\"names\": {\"\": \"A\", \"1\": \"B\", \"1.1\": \"E\", \"1.2\": "
       "\"F\", \"1.3\": \"G\", \"2\": \"C\", \"2.1\": \"H\", \"2.2\": "
       "\"I\", \"2.3\": \"J\", \"3\": \"D\", \"3.1\": \"K\", \"3.2\": "
       "\"L\", \"3.3\": \"M\"}}\n",
       ""},
      {__LINE__,
       {{"--names", "--trace", "--json", "-f"}, {}, example},
       0,
       namedTrace,
       ""},
  };
  // Refusals and accepted runs go through the same comparison, so a refusal that also printed a
  // result would fail.
  for (const Case& c : cases) check(c, start(c.how));
}

}  // namespace
