// The two pictures through the real program: --tree and --dot with each
// input (the data file, FILE, "-" and the prompt), no prompt on standard
// output, and the same errors as every other mode, with nothing on
// standard output after one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/example_outputs.h"
#include "support/messages.h"
#include "support/run_binary.h"
#include "support/tree_helpers.h"

namespace {

using finished = binaryRun;

// Each test in a fresh directory, which holds tree.txt (the example on two
// lines) and big.txt (a leaf out of range).
class pictures : public programTest {
 protected:
  void SetUp() override {
    programTest::SetUp();
    std::ofstream(directory / "tree.txt") << "((3,12,8),\n(2,4,6),(14,5,2))\n";
    std::ofstream(directory / "big.txt") << "(1,2147483648)\n";
  }
};

const std::string notFound = "File not found, or could not be opened.\n";
const std::string cannotWrite = "tarvok: cannot write to standard output\n";
const std::string outOfRange =
    "tarvok: leaf 2147483648 is out of range: leaves run from -2147483647 to "
    "2147483647\n";
const std::string tooDeep =
    "tarvok: groups nest deeper than 10000 levels, the most a tree may "
    "have\n";
const std::string noTree = "tarvok: no tree given on standard input\n";

TEST_F(pictures, DrawWithEveryInput) {
  struct Case {
    int line;
    invocation how;
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      // The data file, FILE and "-", options on either side.
      {__LINE__, {{"--tree", "-f"}, {}, example}, 0, exampleDrawing, ""},
      {__LINE__,
       {{"-f", "--tree=1"}, {}, example},
       0,
       exampleDrawingToLevel1,
       ""},
      {__LINE__, {{"--tree=2", "tree.txt"}, {}, {}}, 0, exampleDrawing, ""},
      {__LINE__,
       {{"tree.txt", "--ascii", "--tree"}, {}, {}},
       0,
       exampleAsciiDrawing,
       ""},
      {__LINE__,
       {{"-", "--tree"}, "\n" + example + "\n", {}},
       0,
       exampleDrawing,
       ""},
      {__LINE__, {{"--dot", "-f"}, {}, example}, 0, exampleGraph, ""},
      {__LINE__,
       {{"--dot=1", "tree.txt"}, {}, {}},
       0,
       exampleGraphToLevel1,
       ""},
      {__LINE__, {{"--dot=2", "-"}, example, {}}, 0, exampleGraph, ""},
      // The prompt stays off standard output (a pipe is no terminal, so
      // it is not on the error stream either).
      {__LINE__, {{"--tree"}, example + " rest\n", {}}, 0, exampleDrawing, ""},
      {__LINE__,
       {{"--tree=1", "--ascii"}, example, {}},
       0,
       "max 3 *\n"
       "|-- min 3 *\n"
       "|   `-- not drawn, 3 positions *\n"
       "|-- min 2\n"
       "|   `-- not drawn, 3 positions\n"
       "`-- min 2\n"
       "    `-- not drawn, 3 positions\n",
       ""},
      {__LINE__, {{"--dot"}, example, {}}, 0, exampleGraph, ""},
      {__LINE__,
       {{"--strict", "--dot=1", "-f"}, {}, example},
       0,
       exampleGraphToLevel1,
       ""},
      // A chain at the nesting limit, drawn to three levels.
      {__LINE__,
       {{"--tree=3", "-f"}, {}, nested(10000, "1")},
       0,
       "max 1 *\n"
       "└── min 1 *\n"
       "    └── max 1 *\n"
       "        └── min 1 *\n"
       "            └── not drawn, 9997 positions *\n",
       ""},
      {__LINE__,
       {{"--dot=0", "-"}, nested(10000, "1"), {}},
       0,
       graphHead + "  0 [shape=triangle, label=\"1\"];\n"
                   "  1 [shape=plaintext, label=\"10000 positions\"];\n"
                   "  0 -> 1 [style=bold];\n"
                   "}\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const finished done = start(c.how);
    EXPECT_EQ(c.status, done.status);
    EXPECT_EQ(c.out, done.out);
    EXPECT_EQ(c.err, done.err);
  }
}

TEST_F(pictures, FailLikeEveryOtherModeWithNothingOnStandardOutput) {
  struct Case {
    int line;
    invocation how;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {__LINE__, {{"--tree", "-f"}, {}, {}}, 1, notFound},
      {__LINE__,
       {{"--dot", "missing.txt"}, {}, {}},
       1,
       "tarvok: missing.txt: No such file or directory\n"},
      {__LINE__,
       {{"--lenient", "--tree=1", "big.txt"}, {}, {}},
       1,
       outOfRange},
      {__LINE__,
       {{"--dot", "--lenient", "-"}, "(1,2147483648)", {}},
       1,
       outOfRange},
      {__LINE__, {{"--dot=3", "-f"}, {}, nested(10001, "1")}, 1, tooDeep},
      {__LINE__,
       {{"--tree", "--lenient", "-"}, nested(10001, "1"), {}},
       1,
       tooDeep},
      {__LINE__, {{"--tree"}, "", {}}, 1, noTree},
      {__LINE__, {{"--dot"}, std::nullopt, {}}, 1, noTree},
      {__LINE__, {{"--dot", "-"}, "\n\n", {}}, 1, noTree},
      {__LINE__,
       {{"-f", "--tree=2"}, {}, "\n"},
       1,
       "tarvok: tarvok_data.txt holds no tree\n"},
      // Strict reading rejects the text before any picture is drawn.
      {__LINE__,
       {{"--strict", "--tree", "-"}, "((3,5)x\n", {}},
       1,
       "<stdin>:1:7: error: expected ',' or ')' after the group, found "
       "'x'\n"
       "    1 | ((3,5)x\n"
       "      |       ^\n"
       "<stdin>:1:7: note: with --lenient, this text is read leniently and "
       "gives 3\n"},
      // A standard output that cannot be written.
      {__LINE__, {{"--tree", "-f"}, {}, example, output::full}, 1, cannotWrite},
      {__LINE__,
       {{"--dot", "-f"}, {}, example, output::closed},
       1,
       cannotWrite},
      {__LINE__,
       {{"--tree", "-f"}, {}, nested(10000, "1"), output::full},
       1,
       cannotWrite},
      {__LINE__, {{"--dot"}, example, {}, output::full}, 1, cannotWrite},
      // Usage errors, exit 2.
      {__LINE__,
       {{"--tree", "--dot", "-f"}, {}, example},
       2,
       usageError("--tree and --dot exclude each other: give one of them")},
      {__LINE__,
       {{"--dot", "--ascii", "-f"}, {}, example},
       2,
       usageError("--ascii goes with --tree, and with --trace without --json")},
      {__LINE__,
       {{"--tree=x", "-f"}, {}, example},
       2,
       usageError("--tree=DEPTH takes a number of levels, 0 or more, not 'x'")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const finished done = start(c.how);
    EXPECT_EQ(c.status, done.status);
    EXPECT_EQ("", done.out);
    EXPECT_EQ(c.err, done.err);
  }
}

}  // namespace
