// --html on the real program: the page of a FILE, with --names and a
// depth, the options it excludes, and a standard output that cannot be
// written.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "outputs/outputs.h"
#include "reading/reading.h"
#include "support/messages.h"
#include "support/run_binary.h"
#include "support/tree_helpers.h"
#include "tree/tree.h"

namespace {

// Builds the expected page in this process, through the same reading, minmax and writePage steps,
// so the program's output can be compared whole. The text must hold at least its opening
// parenthesis: substr(1) throws on an empty one.
std::string pageOf(std::string_view text, int depth, bool names,
                   player rootPlayer = player::max) {
  node start = emptyRoot();
  start.setValue(startValue(0, rootPlayer));
  // The root node stands for the outermost group already, so parsing starts after its parenthesis,
  // at "(3,12,8),..." for the tree below.
  node root = makeTree(text.substr(1), start, 1, rootPlayer).first;
  linkChildren(&root);
  minmax(&root, rootPlayer);
  std::ostringstream out;
  writePage(root, out, depth, names, rootPlayer);
  return out.str();
}

class pageOption : public programTest {};

TEST_F(pageOption, OnTheRealProgram) {
  // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
  // closed before the program reads it. Its line break is missing from the texts given to pageOf,
  // so equal pages also show that the break changes nothing.
  std::ofstream(directory / "tree.txt") << "((3,12,8),\n(2,4,6),(14,5,2))\n";
  // Depth -1 gives the page expected of --html without a depth; 1 goes with --html=1.
  const std::string page = pageOf("((3,12,8),(2,4,6),(14,5,2))", -1, false);
  const std::string named = pageOf("((3,12,8),(2,4,6),(14,5,2))", 1, true);
  struct Case {
    int line;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  // When --html is repeated the last one counts: --html=1 and then --html gives the page without a
  // depth. Refused options exit with 2, a file that cannot be opened with 1, and both leave
  // standard output empty.
  const Case cases[] = {
      {__LINE__, {"--html", "tree.txt"}, 0, page, ""},
      {__LINE__, {"tree.txt", "--html"}, 0, page, ""},
      {__LINE__, {"--html", "--strict", "tree.txt"}, 0, page, ""},
      {__LINE__, {"--names", "--html=1", "tree.txt"}, 0, named, ""},
      {__LINE__, {"--html=1", "--html", "tree.txt"}, 0, page, ""},
      {__LINE__,
       {"--html", "--json", "tree.txt"},
       2,
       "",
       usageError("--html and --json exclude each other: give one of them")},
      {__LINE__,
       {"--trace", "--html", "tree.txt"},
       2,
       "",
       usageError("--trace and --html exclude each other: give one of them")},
      {__LINE__,
       {"--html=x", "tree.txt"},
       2,
       "",
       usageError("--html=DEPTH takes a number of levels, 0 or more, not 'x'")},
      {__LINE__,
       {"--html=-1", "tree.txt"},
       2,
       "",
       usageError("--html=DEPTH takes a number of levels, 0 or more, not '-1'")},
      {__LINE__,
       {"--html", "--ascii", "tree.txt"},
       2,
       "",
       usageError("--ascii goes with --tree, and with --trace without --json")},
      {__LINE__,
       {"--html", "--search", "tree.txt"},
       2,
       "",
       usageError("--search goes with --tree and --dot")},
      {__LINE__,
       {"--practice", "tree.txt"},
       2,
       "",
       usageError("--practice goes with --html")},
      {__LINE__,
       {"--tree", "--practice", "tree.txt"},
       2,
       "",
       usageError("--practice goes with --html")},
      {__LINE__,
       {"--html", "missing.txt"},
       1,
       "",
       "tarvok: missing.txt: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const binaryRun done = start({c.args, std::nullopt, std::nullopt});
    EXPECT_EQ(c.status, done.status);
    // Compared as a bool, so that a mismatch does not print two whole pages.
    EXPECT_TRUE(c.out == done.out) << "the page differs";
    EXPECT_EQ(c.err, done.err);
  }
  // These arguments succeed in the first case above, so the failure here comes from the output
  // alone.
  const binaryRun full =
      start({{"--html", "tree.txt"}, std::nullopt, std::nullopt, output::full});
  EXPECT_EQ(1, full.status);
  EXPECT_EQ("tarvok: cannot write to standard output\n", full.err);
}

}  // namespace
