// Runs the real program as a user would: a pipe or nothing on standard
// input, a data file in a fresh directory, standard output captured, closed
// or full, and the exit status.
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

#include "cli.h"
#include "example_outputs.h"
#include "run_binary.h"
#include "tree_helpers.h"

namespace {

using finished = binaryRun;

class cli : public programTest {};

const std::string notFound = "File not found, or could not be opened.\n";
const std::string cannotWrite = "tarvok: cannot write to standard output\n";

TEST_F(cli, BehavesAsDocumented) {
  struct Case {
    int line;
    invocation how;
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      // The prompt's 21 bytes, then the value on the same line.
      {__LINE__,
       {{}, "((3,5),(2,9))\n", {}},
       0,
       "Please input a tree: 3\n",
       ""},
      {__LINE__, {{}, "(3, 5)\n", {}}, 0, "Please input a tree: 3\n", ""},
      {__LINE__, {{}, "5\n", {}}, 0, "Please input a tree: -2147483648\n", ""},
      {__LINE__,
       {{}, "", {}},
       1,
       "Please input a tree: ",
       "tarvok: no tree given on standard input\n"},
      {__LINE__,
       {{}, std::nullopt, {}},
       1,
       "Please input a tree: ",
       "tarvok: no tree given on standard input\n"},
      {__LINE__,
       {{}, "(2147483648)", {}},
       1,
       "Please input a tree: ",
       "tarvok: leaf 2147483648 is out of range: leaves run from "
       "-2147483647 to 2147483647\n"},
      {__LINE__, {{"-f"}, "(7)", "((3,5),\n(2,9))\n"}, 0, "3\n", ""},
      {__LINE__, {{"-f", "other.txt"}, {}, "(3\n5)"}, 0, "35\n", ""},
      {__LINE__, {{"-f"}, {}, {}}, 1, "", notFound},
      {__LINE__,
       {{"-f"}, {}, "\n"},
       1,
       "",
       "tarvok: tarvok_data.txt holds no tree\n"},
      {__LINE__, {{"-f"}, {}, nested(10000, "5")}, 0, "5\n", ""},
      {__LINE__,
       {{"-f"}, {}, nested(10001, "5")},
       1,
       "",
       "tarvok: groups nest deeper than 10000 levels, the most a tree may "
       "have\n"},
      {__LINE__,
       {{"-f"}, {}, "(5)" + std::string(10000000, '(')},
       0,
       "5\n",
       ""},
      {__LINE__, {{"-F"}, "(1)", "(2)"}, 2, "", unknownArgument("-F")},
      {__LINE__, {{""}, "(1)", "(2)"}, 2, "", unknownArgument("")},
      {__LINE__, {{"--help"}, std::nullopt, {}}, 0, helpText(), ""},
      {__LINE__, {{"-f"}, {}, "(1,2)", output::full}, 1, "", cannotWrite},
      {__LINE__, {{"-f"}, {}, "(1,2)", output::closed}, 1, "", cannotWrite},
      {__LINE__, {{}, "(1,2)", {}, output::full}, 1, "", cannotWrite},
      {__LINE__, {{"-h"}, {}, {}, output::full}, 1, "", cannotWrite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const finished done = start(c.how);
    EXPECT_EQ(c.status, done.status);
    EXPECT_EQ(c.out, done.out);
    EXPECT_EQ(c.err, done.err);
  }
}

TEST_F(cli, OptionsAndOperands) {
  // Every operand and option form, against the same few files: the data
  // file holds the example, fig.txt holds it on two lines, blank.txt none.
  std::filesystem::create_directory(directory / "trees");
  std::ofstream(directory / "trees" / "fig.txt")
      << "((3,12,8),\n(2,4,6),(14,5,2))\n";
  std::ofstream(directory / "blank.txt") << "\n\n";
  std::ofstream(directory / "big.txt") << "(2147483648)\n";
  struct Case {
    int line;
    invocation how;
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      // Options before or after -f; after it, all else is ignored.
      {__LINE__, {{"--json", "-f"}, {}, example}, 0, exampleJson, ""},
      {__LINE__, {{"-f", "--json"}, {}, example}, 0, exampleJson, ""},
      {__LINE__,
       {{"-fx", "-h", "--explain"}, {}, example},
       0,
       exampleReport,
       ""},
      {__LINE__, {{"-f", "--help", "--bogus", "x"}, {}, example}, 0, "3\n", ""},
      // FILE, its lines joined, with options on either side.
      {__LINE__, {{"trees/fig.txt"}, {}, {}}, 0, "3\n", ""},
      {__LINE__,
       {{"--explain", "trees/fig.txt"}, {}, {}},
       0,
       exampleReport,
       ""},
      {__LINE__, {{"trees/fig.txt", "--json"}, {}, {}}, 0, exampleJson, ""},
      {__LINE__,
       {{"missing.txt"}, "(1)", {}},
       1,
       "",
       "tarvok: missing.txt: No such file or directory\n"},
      {__LINE__,
       {{"--json", "trees"}, {}, {}},
       1,
       "",
       "tarvok: trees: Is a directory\n"},
      {__LINE__,
       {{"blank.txt"}, {}, {}},
       1,
       "",
       "tarvok: blank.txt holds no tree\n"},
      // -: all of standard input, lines joined, no prompt.
      {__LINE__,
       {{"-"}, "((3,12,8),\n(2,4,6),\n(14,5,2))\n", {}},
       0,
       "3\n",
       ""},
      {__LINE__, {{"-", "--json"}, "\n" + example, {}}, 0, exampleJson, ""},
      {__LINE__,
       {{"-"}, "\n\n", {}},
       1,
       "",
       "tarvok: no tree given on standard input\n"},
      // The prompt with an option: not on standard output, and standard
      // input here is a pipe, not a terminal, so not on the error either.
      {__LINE__, {{"--json"}, example + " rest", {}}, 0, exampleJson, ""},
      {__LINE__,
       {{"--explain"}, "", {}},
       1,
       "",
       "tarvok: no tree given on standard input\n"},
      // Errors are the same in every mode, and leave standard output empty.
      {__LINE__,
       {{"--json", "--lenient", "big.txt"}, {}, {}},
       1,
       "",
       "tarvok: leaf 2147483648 is out of range: leaves run from "
       "-2147483647 to 2147483647\n"},
      {__LINE__,
       {{"--explain", "-f"}, {}, nested(10001, "5")},
       1,
       "",
       "tarvok: groups nest deeper than 10000 levels, the most a tree may "
       "have\n"},
      {__LINE__, {{"--json", "-f"}, {}, {}}, 1, "", notFound},
      {__LINE__,
       {{"--json", "-f"}, {}, example, output::full},
       1,
       "",
       cannotWrite},
      // Usage errors, exit 2.
      {__LINE__, {{"--bogus"}, "(1)", {}}, 2, "", unknownArgument("--bogus")},
      {__LINE__,
       {{"--json", "--jso"}, "(1)", {}},
       2,
       "",
       unknownArgument("--jso")},
      {__LINE__, {{"--json", ""}, "(1)", {}}, 2, "", unknownArgument("")},
      {__LINE__,
       {{"trees/fig.txt", "-x"}, {}, {}},
       2,
       "",
       usageError("unexpected argument '-x' after the input 'trees/fig.txt'")},
      {__LINE__,
       {{"-", "-x"}, "(1)", {}},
       2,
       "",
       usageError("unexpected argument '-x' after the input '-'")},
      {__LINE__,
       {{"--json", "--explain", "-f"}, {}, example},
       2,
       "",
       usageError("--json and --explain exclude each other: give one of them")},
      {__LINE__,
       {{"-f", "--explain", "--tree=2"}, {}, example},
       2,
       "",
       usageError("--explain and --tree exclude each other: give one of them")},
      {__LINE__, {{"--json", "--json", "-f"}, {}, example}, 0, exampleJson, ""},
      {__LINE__,
       {{"--json=yes", "-f"}, {}, example},
       2,
       "",
       usageError("option '--json' takes no value")},
      {__LINE__,
       {{"--strict=1"}, "(1)", {}},
       2,
       "",
       usageError("option '--strict' takes no value")},
      {__LINE__,
       {{"--tree=", "-f"}, {}, example},
       2,
       "",
       usageError("--tree=DEPTH takes a number of levels, 0 or more, not ''")},
      {__LINE__,
       {{"--dot=-1", "-f"}, {}, example},
       2,
       "",
       usageError("--dot=DEPTH takes a number of levels, 0 or more, not '-1'")},
      {__LINE__,
       {{"--ascii", "-f"}, {}, example},
       2,
       "",
       usageError("--ascii goes with --tree")},
      // What came first still wins for the help and the version.
      {__LINE__,
       {{"--json", "--version"}, {}, {}},
       0,
       std::string("tarvok ") + TARVOK_VERSION + "\n",
       ""},
      {__LINE__, {{"-h", "--json", "--bogus"}, {}, {}}, 0, helpText(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const finished done = start(c.how);
    EXPECT_EQ(c.status, done.status);
    EXPECT_EQ(c.out, done.out);
    EXPECT_EQ(c.err, done.err);
  }
}

// With an option in effect, a person typing at a terminal still gets the
// prompt, on the error stream, and standard output holds only the result.
TEST_F(cli, PromptGoesToTheErrorStreamAtATerminal) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0)
      << "no pseudo-terminal to test with: is /dev/pts mounted?";
  ASSERT_EQ(0, grantpt(master));
  ASSERT_EQ(0, unlockpt(master));
  const std::string terminal = ptsname(master);
  const pid_t child = fork();
  if (child == 0) {
    const int slave = open(terminal.c_str(), O_RDWR);
    dup2(slave, 0);
    const int out = open((directory / "stdout").c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    const int err = open((directory / "stderr").c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, 2);
    execl(TARVOK_BINARY, TARVOK_BINARY, "--json", static_cast<char*>(nullptr));
    _exit(126);
  }
  const std::string typed = example + "\n";
  ASSERT_EQ(static_cast<ssize_t>(typed.size()),
            write(master, typed.data(), typed.size()));
  int status = 0;
  waitpid(child, &status, 0);
  close(master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
  EXPECT_EQ(exampleJson, fileText(directory / "stdout"));
  EXPECT_EQ("Please input a tree: ", fileText(directory / "stderr"));
}

TEST_F(cli, StandardInputThatCannotBeRead) {
  // A directory on standard input: the first read fails with EISDIR, before
  // any byte of a word, as with a closed standard input.
  const pid_t child = fork();
  if (child == 0) {
    const int dir = open("/", O_RDONLY | O_DIRECTORY);
    dup2(dir, 0);
    const int sink = open("/dev/null", O_WRONLY);
    dup2(sink, 1);
    const int fd = open((directory / "stderr").c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    execl(TARVOK_BINARY, TARVOK_BINARY, static_cast<char*>(nullptr));
    _exit(126);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(1, WEXITSTATUS(status));
  EXPECT_EQ("tarvok: no tree given on standard input\n",
            fileText(directory / "stderr"));
}

TEST_F(cli, UnreadableDataFile) {
  std::filesystem::create_directory(directory / "tarvok_data.txt");
  const finished done = start({{"-f"}, {}, {}});
  EXPECT_EQ(1, done.status);
  EXPECT_EQ("", done.out);
  EXPECT_EQ(notFound, done.err);
}

}  // namespace
