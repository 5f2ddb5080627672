// run() driven with string streams: the prompt and its one word, every
// failure on its own stream, a result that cannot be written, a read error;
// and, in a scratch directory, the data file of -f and the mode the first
// argument picks.
#include "run/run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "run/command_line.h"
#include "support/messages.h"
#include "support/tree_helpers.h"
#include "tree/tree.h"

namespace {

// What one call of run leaves behind: the exit status, both output streams, and the part of the
// input it did not consume.
struct outcome {
  int status;
  std::string out;
  std::string err;
  std::string unread;
};

outcome runWith(const std::vector<std::string>& args,
                const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  outcome o;
  o.status = run(args, in, out, err);
  o.out = out.str();
  o.err = err.str();
  in.clear();
  // istreambuf_iterator reads straight from the buffer and skips no blanks, so the rest of the
  // input comes back byte for byte.
  o.unread.assign(std::istreambuf_iterator<char>(in), {});
  return o;
}

// There is no newline at its end, so in the expected output the result follows on the same line.
const char* const prompt = "Please input a tree: ";

TEST(run, PromptModeReadsOneWord) {
  struct Case {
    int line;
    const char* input;
    const char* result;
    const char* unread;
  };
  // Blanks before the word are skipped and the one after it is left unread. "(3, 5)" therefore
  // arrives as "(3,", whose group is never closed but still gives 3. The first byte of the word is
  // dropped, so "5" leaves no leaf at all, and the result is -2147483648, a value no leaf can
  // have.
  const Case cases[] = {
      {__LINE__, "((3,5),(2,9))\n", "3\n", "\n"},
      {__LINE__, "  \t\n(3,5) (7)\n", "5\n", " (7)\n"},
      {__LINE__, "(3, 5)\n", "3\n", " 5)\n"},  // only the first word counts
      {__LINE__, "(-3,-5)", "-3\n", ""},
      {__LINE__, "5", "-2147483648\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.input);
    const outcome o = runWith({"tarvok"}, c.input);
    EXPECT_EQ(0, o.status);
    EXPECT_EQ(std::string(prompt) + c.result, o.out);
    EXPECT_EQ("", o.err);
    EXPECT_EQ(c.unread, o.unread);
  }
}

TEST(run, ReportsEveryFailureOnItsOwnStream) {
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out;
    std::string err;
  };
  const std::string range =
      " is out of range: leaves run from "
      "-2147483647 to 2147483647\n";
  // Status 1 stands for input that cannot be evaluated and 2 for a bad argument; the latter shows
  // no prompt, so the arguments are judged before anything is read. -2147483648 would fit an int
  // but is refused, since it is what a tree without leaves yields. nested(maxDepth + 1, ...) is
  // the shallowest nesting refused. Control bytes in an argument come back escaped, as \x1b and
  // \x0a, so the message cannot drive the terminal or break its line.
  const Case cases[] = {
      {__LINE__,
       {"tarvok"},
       "",
       1,
       prompt,
       "tarvok: no tree given on standard input\n"},
      {__LINE__,
       {"tarvok"},
       " \n\t ",
       1,
       prompt,
       "tarvok: no tree given on standard input\n"},
      {__LINE__,
       {"tarvok"},
       "(1,2147483648)",
       1,
       prompt,
       "tarvok: leaf 2147483648" + range},
      {__LINE__,
       {"tarvok"},
       "(-2147483648)",
       1,
       prompt,
       "tarvok: leaf -2147483648" + range},
      {__LINE__,
       {"tarvok"},
       nested(maxDepth + 1, "1"),
       1,
       prompt,
       "tarvok: groups nest deeper than 10000 levels, the most a tree may "
       "have\n"},
      {__LINE__, {"tarvok", "-x"}, "(1)", 2, "", unknownArgument("-x")},
      {__LINE__,
       {"tarvok", "-\x1b[2J\n"},
       "(1)",
       2,
       "",
       unknownArgument("-\\x1b[2J\\x0a")},
      {__LINE__, {"tarvok", "-h"}, "(1)", 0, helpText(), ""},
      {__LINE__, {"tarvok", "--help"}, "(1)", 0, helpText(), ""},
      {__LINE__,
       {"tarvok", "--version"},
       "(1)",
       0,
       std::string("tarvok ") + TARVOK_VERSION + "\n",
       ""},
      {__LINE__,
       {"tarvok", "--version", "-f"},
       "(1)",
       0,
       std::string("tarvok ") + TARVOK_VERSION + "\n",
       ""},
      {__LINE__,
       {"tarvok", "--versions"},
       "(1)",
       2,
       "",
       unknownArgument("--versions")},
      {__LINE__, {"tarvok", "-v"}, "(1)", 2, "", unknownArgument("-v")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const outcome o = runWith(c.args, c.input);
    EXPECT_EQ(c.status, o.status);
    EXPECT_EQ(c.out, o.out);
    EXPECT_EQ(c.err, o.err);
  }
}

TEST(run, FailsWhenTheResultCannotBeWritten) {
  std::istringstream in("(3,5)");
  std::ostringstream out;
  std::ostringstream err;
  // Set before the call, so the very first write, the prompt, is the one that fails.
  out.setstate(std::ios::badbit);
  EXPECT_EQ(1, run({"tarvok"}, in, out, err));
  EXPECT_EQ("tarvok: cannot write to standard output\n", err.str());
  // tellg is 0 as long as nothing was read, and substr then gives the whole text back.
  EXPECT_EQ("(3,5)", in.str().substr(static_cast<std::size_t>(in.tellg())))
      << "nothing is read once the prompt cannot be shown";

  std::ostringstream bad;
  bad.setstate(std::ios::badbit);
  // err still holds the first message, so the text expected below has it twice. --help shows no
  // prompt; here the help text itself is what cannot be written.
  EXPECT_EQ(1, run({"tarvok", "--help"}, in, bad, err));
  EXPECT_EQ(
      "tarvok: cannot write to standard output\n"
      "tarvok: cannot write to standard output\n",
      err.str());
}

TEST(run, FailsOnAReadErrorPartWayThroughTheWord) {
  // Yields "(1,2" and then fails as a read error does.
  struct failingBuffer : std::streambuf {
    char text[4] = {'(', '1', ',', '2'};
    // All four bytes lie in the get area and are handed out without a call to underflow; the fifth
    // read is the first to make one.
    failingBuffer() { setg(text, text, text + 4); }
    // A formatted read on an istream turns an exception from its buffer into badbit, whereas a
    // plain end of input sets eofbit. That is how the two can be told apart.
    int_type underflow() override { throw std::ios_base::failure("EIO"); }
  } buffer;
  std::istream in(&buffer);
  std::ostringstream out;
  std::ostringstream err;
  // "(1,2" would be readable as far as it goes, as unclosed groups are evaluated too, and a plain
  // end here would give 2. After a read error the partial word must not be evaluated: out holds
  // the prompt and no result.
  EXPECT_EQ(1, run({"tarvok"}, in, out, err));
  EXPECT_EQ(prompt, out.str());
  EXPECT_EQ("tarvok: cannot read standard input\n", err.str());
}

// Runs each test in a fresh empty directory, where the data file is made.
class runInDirectory : public testing::Test {
 protected:
  void SetUp() override {
    // Taken first, because googletest calls TearDown even when an ASSERT in SetUp fails, and
    // TearDown goes back to this path.
    previous = std::filesystem::current_path();
    // mkdtemp writes the name it chose over the six X's, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/tarvok_test_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    directory = pattern;
    // run is given no directory for the data file; it finds the file by its bare name in the
    // working directory. That directory belongs to the whole process, so these tests must not
    // share a process with others running at the same time.
    std::filesystem::current_path(directory);
  }
  void TearDown() override {
    // Leave the directory before removing it, so the process is not left in one that no longer
    // exists.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(directory);
  }
  static void writeDataFile(std::string_view contents) {
    // Binary mode keeps "\r\n" and the zero byte as given. The stream is a temporary, closed at
    // the end of this statement, so the contents are in the file before run opens it.
    std::ofstream(dataFileName, std::ios::binary) << contents;
  }

  std::filesystem::path previous;
  std::filesystem::path directory;
};

TEST_F(runInDirectory, FileModeJoinsTheLines) {
  struct Case {
    int line;
    std::string_view contents;
    const char* result;
  };
  // The first byte of the joined text is dropped unread. With a blank in front, the outer
  // parenthesis survives and opens one more level: the inner pairs become max groups, 5 and 9, and
  // the min above them gives 5 instead of 3. The row with the zero byte passes its length, 6,
  // since a plain literal would end at that byte, and it is split so that \xfe does not take the 6
  // as another hex digit. "x" loses its one byte and has no leaf.
  const Case cases[] = {
      {__LINE__, "((3,5),(2,9))\n", "3\n"},
      {__LINE__, "((3,5),(2,9))", "3\n"},  // no newline at the end
      {__LINE__, "((3,5),\n(2,9))\n", "3\n"},
      {__LINE__, "(3\n5)\n", "35\n"},         // nothing between the lines
      {__LINE__, " ((3,5),(2,9))\n", "5\n"},  // the blank is the dropped byte
      {__LINE__, "\n\n((3,5),(2,9))\n", "3\n"},  // empty lines add nothing
      {__LINE__, "((3,5),\r\n(2,9))\r\n", "3\n"},
      {__LINE__, "((3, 5), (2, 9))\n", "3\n"},
      {__LINE__,
       std::string_view("(4\0\xfe"
                        "6)",
                        6),
       "46\n"},
      {__LINE__, "(1)\n(2)\n", "1\n"},  // bytes after the root's group
      {__LINE__, "x\n", "-2147483648\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.contents);
    writeDataFile(c.contents);
    const outcome o = runWith({"tarvok", "-f"}, "(7)");
    EXPECT_EQ(0, o.status);
    EXPECT_EQ(c.result, o.out);
    EXPECT_EQ("", o.err);
    EXPECT_EQ("(7)", o.unread);  // standard input is not touched
  }
}

TEST_F(runInDirectory, FirstArgumentPicksTheMode) {
  writeDataFile("(1,2)\n");
  struct Case {
    int line;
    std::vector<std::string> args;
    int status;
    const char* out;
  };
  // The data file is worth 2 and standard input 8, so the number printed tells which was read.
  // Whatever follows "-f" in the same argument makes no difference, nor does a file named after
  // it, but case does: "-F" is refused.
  const Case cases[] = {
      {__LINE__, {"tarvok"}, 0, "Please input a tree: 8\n"},
      {__LINE__, {"tarvok", "-f"}, 0, "2\n"},
      {__LINE__, {"tarvok", "-fx"}, 0, "2\n"},
      {__LINE__, {"tarvok", "-file"}, 0, "2\n"},
      {__LINE__, {"tarvok", "-f", "other.txt"}, 0, "2\n"},
      {__LINE__, {"tarvok", "-F"}, 2, ""},
      {__LINE__, {"tarvok", "--f"}, 2, ""},
      {__LINE__, {"tarvok", "-"}, 0, "8\n"},  // all of standard input
      {__LINE__, {"tarvok", ""}, 2, ""},
      {__LINE__, {"tarvok", "f"}, 1, ""},  // the file f, which is not there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const outcome o = runWith(c.args, "(8)");
    EXPECT_EQ(c.status, o.status);
    EXPECT_EQ(c.out, o.out);
    // The size is tested first, so args[1] is not touched when the program name stands alone.
    const bool readsInput = c.args.size() == 1 || c.args[1] == "-";
    EXPECT_EQ(readsInput ? "" : "(8)", o.unread);
  }
}

TEST_F(runInDirectory, FileModeFailures) {
  const std::string notFound = "File not found, or could not be opened.\n";
  const std::string noTree = "tarvok: tarvok_data.txt holds no tree\n";

  // The directory is fresh, so there is no data file yet.
  outcome o = runWith({"tarvok", "-f"}, "(1)");
  EXPECT_EQ(1, o.status);
  EXPECT_EQ("", o.out);
  EXPECT_EQ(notFound, o.err);

  // A directory under the data file's name exists but cannot be read as a file; it must get the
  // same message as a missing one.
  std::filesystem::create_directory(dataFileName);
  o = runWith({"tarvok", "-f"}, "(1)");
  EXPECT_EQ(1, o.status);
  EXPECT_EQ("", o.out);
  EXPECT_EQ(notFound, o.err);
  // Makes room for the regular file of the same name that the loop writes.
  std::filesystem::remove(dataFileName);

  // Line breaks add nothing to the joined text, so these files are all as good as empty. A single
  // other byte is enough to avoid this failure: "x" above is evaluated with status 0.
  for (std::string_view contents : {"", "\n", "\n\n\n"}) {
    writeDataFile(contents);
    o = runWith({"tarvok", "-f"}, "(1)");
    EXPECT_EQ(1, o.status);
    EXPECT_EQ("", o.out);
    EXPECT_EQ(noTree, o.err);
  }
}

TEST_F(runInDirectory, ReadsALargeDataFileWhole) {
  // Larger than any first read, with one leaf per line.
  std::string contents = "(";
  // The leaves repeat 0 to 999, about 1.4 MB of them, and only the last line holds 1000. A file
  // read short would give 999.
  for (int i = 0; i < 300000; ++i) contents += std::to_string(i % 1000) + ",\n";
  contents += "1000)\n";
  writeDataFile(contents);
  const outcome o = runWith({"tarvok", "-f"}, "");
  EXPECT_EQ(0, o.status);
  EXPECT_EQ("1000\n", o.out);
}

// The limits are the default reading's own: the same words, with a place.
TEST(strictProblem, NamesTheLimitsInTheDefaultRunsWords) {
  struct Case {
    int line;
    std::string text;
    std::string place;
  };
  // A place is line:column, counted from 1. It points at the start of the number, its sign
  // included, or at the first parenthesis that is too deep: the 10001st.
  const Case cases[] = {
      {__LINE__, "(2147483648)", "1:2"},
      {__LINE__, "(-00002147483648)", "1:2"},
      {__LINE__, "(1," + std::string(40, '9') + ")", "1:4"},
      {__LINE__, nested(10001, "5"), "1:10001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    std::istringstream plainIn(c.text);
    std::ostringstream plainOut;
    std::ostringstream plainErr;
    ASSERT_EQ(1, run({"tarvok"}, plainIn, plainOut, plainErr));
    // Drops the "tarvok: " prefix and keeps the newline at the end, so the words can be set behind
    // the strict reading's own prefix.
    const std::string words =
        plainErr.str().substr(std::string("tarvok: ").size());

    std::istringstream in(c.text);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(1, run({"tarvok", "--strict"}, in, out, err));
    // --strict changes only the reading: the prompt stays where it goes.
    EXPECT_EQ("Please input a tree: ", out.str());
    // Only the first line of the strict report is compared; the + 1 keeps its newline, which words
    // ends in as well. Without any newline npos + 1 wraps to 0, and the empty text fails the
    // comparison.
    const std::string message = err.str();
    EXPECT_EQ("<stdin>:" + c.place + ": error: " + words,
              message.substr(0, message.find('\n') + 1));
  }
}

}  // namespace
