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

#include "run/command_line.h"
#include "support/example_outputs.h"
#include "support/messages.h"
#include "support/run_binary.h"
#include "support/tree_helpers.h"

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
       usageError(
           "--ascii goes with --tree, and with --trace without --json")},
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

// Which command lines read strictly: FILE and "-" do, the prompt and -f
// read as they always have, and --strict and --lenient decide for any
// form. "(1.5,2)" reads leniently as the leaves 15 and 2, so the root takes
// 15; strictly it stops at the ".".
TEST_F(cli, TheInputFormDecidesTheReadingUnlessAnOptionDoes) {
  const std::string trap = "(1.5,2)\n";
  std::ofstream(directory / "t.txt") << trap;
  std::ofstream(directory / "-f") << trap;
  const std::string prompt = "Please input a tree: ";
  auto rejected = [](const std::string& name) {
    return name +
           ":1:3: error: expected ',' or ')' after the leaf 1, found '.'; "
           "leaves are whole numbers\n"
           "    1 | (1.5,2)\n"
           "      |   ^\n" +
           name +
           ":1:3: note: with --lenient, this text is read leniently and "
           "gives 15\n";
  };
  struct Case {
    int line;
    invocation how;
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {__LINE__, {{}, trap, {}}, 0, prompt + "15\n", ""},
      {__LINE__, {{"-f"}, {}, trap}, 0, "15\n", ""},
      {__LINE__, {{"-fx", "t.txt"}, {}, trap}, 0, "15\n", ""},
      {__LINE__, {{"t.txt"}, {}, {}}, 1, "", rejected("t.txt")},
      {__LINE__, {{"-"}, trap, {}}, 1, "", rejected("<stdin>")},
      {__LINE__, {{"--json", "t.txt"}, {}, {}}, 1, "", rejected("t.txt")},
      // --strict and --lenient change the reading only: the prompt stays.
      {__LINE__, {{"--strict"}, trap, {}}, 1, prompt, rejected("<stdin>")},
      {__LINE__, {{"-f", "--strict"}, {}, trap}, 1, "",
       rejected("tarvok_data.txt")},
      {__LINE__, {{"--lenient"}, trap, {}}, 0, prompt + "15\n", ""},
      {__LINE__, {{"--lenient", "-f"}, {}, trap}, 0, "15\n", ""},
      {__LINE__, {{"t.txt", "--lenient"}, {}, {}}, 0, "15\n", ""},
      {__LINE__, {{"--lenient", "-"}, trap, {}}, 0, "15\n", ""},
      {__LINE__, {{"--lenient", "--strict", "t.txt"}, {}, {}}, 2, "",
       usageError("--strict and --lenient exclude each other: give one of "
                  "them")},
      {__LINE__, {{"-f", "--strict", "--lenient"}, {}, trap}, 2, "",
       usageError("--strict and --lenient exclude each other: give one of "
                  "them")},
      // After "--" every argument is an operand: "-f" is a FILE here.
      {__LINE__, {{"--", "-f"}, {}, "(7)"}, 1, "", rejected("-f")},
      {__LINE__, {{"--lenient", "--", "-f"}, {}, "(7)"}, 0, "15\n", ""},
      {__LINE__, {{"--", "-"}, trap, {}}, 1, "", rejected("<stdin>")},
      {__LINE__, {{"--"}, trap, {}}, 0, prompt + "15\n", ""},
      {__LINE__, {{"--", "--json"}, {}, {}}, 1, "",
       "tarvok: --json: No such file or directory\n"},
      {__LINE__, {{"--", "-h"}, {}, {}}, 1, "",
       "tarvok: -h: No such file or directory\n"},
      // After "--", a second operand makes a batch, as one before it does.
      {__LINE__, {{"--", "t.txt", "--json"}, {}, {}}, 1,
       "t.txt: error\n--json: error\n",
       rejected("t.txt") + "tarvok: --json: No such file or directory\n"},
      // After -f, "--" is one more argument ignored.
      {__LINE__, {{"-f", "--", "--json"}, {}, "(7)"}, 0,
       "{\"value\": 7, \"best_moves\": [1], \"move_values\": [7], \"line\": "
       "[{\"move\": 1, \"value\": 7}], \"positions\": 2, \"leaves\": 1, "
       "\"height\": 1, \"alpha_beta\": {\"value\": 7, \"visited\": 2, "
       "\"leaves_visited\": 1, \"pruned\": [], \"pruned_leaves\": []}}\n",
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

// The two modes of the plain program, the prompt and -f, write what they
// always wrote for every kind of text, with every option that leaves the
// reading alone, and with the ones that name the default: --lenient and
// --root=max change no byte.
TEST_F(cli, ThePlainModesKeepTheirBytesWithEveryOption) {
  struct Case {
    int line;
    std::string text;  // typed after the prompt, or the data file
    std::string value;
  };
  const Case cases[] = {
      {__LINE__, "((3,5),(2,9))", "3"},
      {__LINE__, "(3 5)", "35"},  // the prompt: see below
      {__LINE__, "x(3,5)", "3"},
      {__LINE__, "(3,5)(7)", "5"},
      {__LINE__, "(1.5,2)", "15"},
      {__LINE__, "[[3,5],[2,9]]", "5"},
      {__LINE__, "(\xe2\x88\x92" "5,2)", "5"},
      {__LINE__, "\xef\xbb\xbf((3,5),(2,9))", "5"},
      {__LINE__, "(1(2,3)4)", "14"},
      {__LINE__, "(-(1,2),3)", "1"},
      {__LINE__, "(())", "2147483647"},
      {__LINE__, "()", "-2147483648"},
      {__LINE__, "(3,5", "3"},
  };
  const std::vector<std::vector<std::string>> extras = {
      {}, {"--lenient"}, {"--root=max"}, {"--lenient", "--root=max"}};
  for (const Case& c : cases) {
    for (const bool prompt : {true, false}) {
      for (const auto& extra : extras) {
        SCOPED_TRACE(testing::Message()
                     << "line " << c.line << (prompt ? ", prompt" : ", -f")
                     << ", " << extra.size() << " more options");
        std::vector<std::string> args = extra;
        if (!prompt) args.insert(args.begin(), "-f");
        const finished done =
            prompt ? start({args, c.text + "\n", {}})
                   : start({args, std::nullopt, "\n" + c.text + "\n"});
        // The prompt reads the word "(3", whose pending 3 the end drops.
        const std::string value =
            prompt && c.text == "(3 5)" ? "-2147483648" : c.value;
        EXPECT_EQ(0, done.status);
        EXPECT_EQ((prompt ? "Please input a tree: " : "") + value + "\n",
                  done.out);
        EXPECT_EQ("", done.err);
        // With an output option, --lenient and --root=max change nothing
        // either.
        std::vector<std::string> withTree = args;
        withTree.push_back("--tree=0");
        const finished drawn =
            prompt ? start({withTree, c.text + "\n", {}})
                   : start({withTree, std::nullopt, "\n" + c.text + "\n"});
        EXPECT_EQ(0, drawn.status);
        EXPECT_NE(std::string::npos, drawn.out.find(" " + value + " *\n"))
            << drawn.out;
      }
    }
  }
}

TEST_F(cli, HelpListsEveryFormAndOptionOneALine) {
  const finished done = start({{"--help"}, std::nullopt, {}});
  EXPECT_EQ(0, done.status);
  EXPECT_EQ("", done.err);
  // The first two lines are the plain program's usage, as they were.
  EXPECT_EQ(0u, done.out.find("usage: tarvok      read a tree from standard "
                              "input\n"
                              "       tarvok -f  read the tree from "
                              "tarvok_data.txt\n"));
  for (const char* form :
       {"\n  tarvok ", "\n  tarvok -f ", "\n  tarvok FILE ", "\n  tarvok - ",
        "\n  tarvok -h, --help ", "\n  tarvok --version ", "\n  --json ",
        "\n  --explain ", "\n  --tree[=DEPTH] ", "\n  --ascii ",
        "\n  --dot[=DEPTH] ", "\n  --strict ", "\n  --lenient ",
        "\n  --root=PLAYER ", "\n  -- ", "man tarvok"}) {
    EXPECT_NE(std::string::npos, done.out.find(form)) << form;
  }
  std::size_t from = 0;
  while (from < done.out.size()) {
    const std::size_t end = done.out.find('\n', from);
    ASSERT_NE(std::string::npos, end);
    EXPECT_LE(end - from, 79u) << done.out.substr(from, end - from);
    from = end + 1;
  }
  EXPECT_EQ(done.out, start({{"-h"}, std::nullopt, {}}).out);
}

// Usage errors name the mistake, then the way on, and nothing else; an
// option given twice takes its last value.
TEST_F(cli, UsageErrorsEndWithTheWayOnAndTheLastValueWins) {
  struct Case {
    int line;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      // The root minimizes: the maximizing moves are worth 5 and 9.
      {__LINE__, {"--root=min", "-"}, 0, "5\n", ""},
      {__LINE__, {"--root=max", "--root=min", "-"}, 0, "5\n", ""},
      {__LINE__, {"--root=min", "--root=max", "-"}, 0, "3\n", ""},
      {__LINE__, {"-", "--root=min"}, 0, "5\n", ""},
      {__LINE__, {"--tree=0", "--tree", "-"}, 0,
       "max 3 *\n├── min 3 *\n│   ├── leaf 3 *\n│   └── leaf 5\n└── min 2\n"
       "    ├── leaf 2\n    └── pruned, 1 position\n",
       ""},
      {__LINE__, {"--tree", "--tree=0", "-"}, 0,
       "max 3 *\n└── not drawn, 6 positions *\n", ""},
      {__LINE__, {"--root"}, 2, "",
       usageError("option '--root' needs a value: --root=max or "
                  "--root=min")},
      {__LINE__, {"--root=MIN"}, 2, "",
       usageError("--root=PLAYER takes 'max' or 'min', not 'MIN'")},
      {__LINE__, {"--root="}, 2, "",
       usageError("--root=PLAYER takes 'max' or 'min', not ''")},
      {__LINE__, {"--lenient=1"}, 2, "",
       usageError("option '--lenient' takes no value")},
      {__LINE__, {"--roots=min"}, 2, "", unknownArgument("--roots=min")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const finished done = start({c.args, "((3,5),(2,9))\n", {}});
    EXPECT_EQ(c.status, done.status);
    EXPECT_EQ(c.out, done.out);
    EXPECT_EQ(c.err, done.err);
  }
}

// A FILE that cannot be read gives the system's reason; a FILE of digits
// right after an option that takes a number was likely meant as its value.
TEST_F(cli, AFileThatCannotBeReadGivesTheSystemsReason) {
  std::filesystem::create_directory(directory / "dir");
  std::ofstream(directory / "2") << "((3,5),(2,9))\n";
  struct Case {
    int line;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {__LINE__, {"nope.txt"}, 1, "",
       "tarvok: nope.txt: No such file or directory\n"},
      {__LINE__, {"dir"}, 1, "", "tarvok: dir: Is a directory\n"},
      {__LINE__, {"nope/t.txt"}, 1, "",
       "tarvok: nope/t.txt: No such file or directory\n"},
      {__LINE__, {"--tree", "1"}, 1, "",
       "tarvok: 1: No such file or directory\n"
       "tarvok: note: did you mean '--tree=1'?\n"},
      {__LINE__, {"--dot", "12"}, 1, "",
       "tarvok: 12: No such file or directory\n"
       "tarvok: note: did you mean '--dot=12'?\n"},
      // Not right after the option, not digits only, or given a value: no
      // note. A FILE of that name is read.
      {__LINE__, {"--tree", "--ascii", "1"}, 1, "",
       "tarvok: 1: No such file or directory\n"},
      {__LINE__, {"--tree", "1x"}, 1, "",
       "tarvok: 1x: No such file or directory\n"},
      {__LINE__, {"--tree=3", "1"}, 1, "",
       "tarvok: 1: No such file or directory\n"},
      {__LINE__, {"--json", "1"}, 1, "",
       "tarvok: 1: No such file or directory\n"},
      {__LINE__, {"--tree", "2"}, 0,
       "max 3 *\n├── min 3 *\n│   ├── leaf 3 *\n│   └── leaf 5\n└── min 2\n"
       "    ├── leaf 2\n    └── pruned, 1 position\n",
       ""},
      // The data file keeps its fixed sentence.
      {__LINE__, {"-f"}, 1, "", notFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const finished done = start({c.args, std::nullopt, {}});
    EXPECT_EQ(c.status, done.status);
    EXPECT_EQ(c.out, done.out);
    EXPECT_EQ(c.err, done.err);
  }
}

// Typed from a file on standard input, the rest of the line is looked at
// for the note without being taken: the next reader still gets it.
TEST_F(cli, TheRestOfTheTypedLineStaysUnread) {
  std::ofstream(directory / "typed.txt") << "(3, 5)\nnext\n";
  const std::string command = "cd '" + directory.string() + "' && { '" +
                              TARVOK_BINARY +
                              "' --strict 2>err.txt; cat; } <typed.txt "
                              ">out.txt";
  ASSERT_EQ(0, std::system(command.c_str()));
  EXPECT_EQ("Please input a tree:  5)\nnext\n",
            fileText(directory / "out.txt"));
  const std::string err = fileText(directory / "err.txt");
  EXPECT_NE(std::string::npos,
            err.find("<stdin>:1:4: note: the tree ended at this blank, and "
                     "the rest of the line was not read; type the tree "
                     "without blanks\n"
                     "    1 | (3, 5)\n"
                     "      |    ^\n"))
      << err;
}

}  // namespace
