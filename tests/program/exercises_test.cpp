// Exercises through the real program: the tie rule of --cut in every view
// of the search; random trees from --generate, and their keys; question
// pictures; and the warnings of the prompt and -f, at a real terminal (a
// pseudo-terminal that script(1) opens) and not in a pipe or a file.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace {

// Runs the built binary in the fixture's directory and checks its exit status and what it writes,
// often byte for byte. Tests with many variants keep them in a table that one loop runs, and each
// row carries its own source line so that a failure names the row. Plain runs go through the
// fixture's helpers, which capture the two output streams apart. Runs that need a terminal go
// through atTerminal, where both streams arrive mixed, so those expectations also fix the order of
// prompt, warning and value. Input and data files are written before the run that reads them, and
// later steps of a test reuse them.
class exercises : public programTest {};

// 2.1's 2 ties alpha 2 (from move 1): the equal rule cuts there, the strict
// rule reads on through 2.2's 2 and cuts at 2.3's 1, which passes alpha.
constexpr const char* tied = "((2,5),(2,2,1,7))\n";

// The same tree goes in on standard input for each row, so the cut rule and the chosen view are
// all that differ. Options stand before "-" in some rows and after it in another, so both orders
// are exercised.
TEST_F(exercises, CutRuleShowsInTheTraceThePicturesAndTheAnalysis) {
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string out;
  };
  // The equal rule visits the root, move 1 with its leaves 2 and 5, and move 2 with its first
  // leaf: 6 positions, 3 of them leaves. The strict rule also reads 2.2 and 2.3, which makes 8 and
  // 5. By the time 2.3 is read, the 2 of 2.1 has lowered beta, hence the window [2, 2]. The JSON
  // move values stay [2, 1] under both rules, because they are exact values: the equal search
  // itself learns only that move 2 is at most 2.
  const Case cases[] = {
      {__LINE__, {"--trace=1", "-"},
       "enter root: max [-inf, +inf]\n"
       "  enter 1: min [-inf, +inf]\n"
       "  leave 1: 2 [-inf, 2]\n"
       "  enter 2: min [2, +inf]\n"
       "  cut 2: 2 ≤ alpha 2, skips 2.2, 2.3, 2.4\n"
       "  leave 2: ≤ 2 [2, +inf]\n"
       "leave root: 2 [2, +inf]\n"},
      {__LINE__, {"--cut=strict", "--trace=1", "-"},
       "enter root: max [-inf, +inf]\n"
       "  enter 1: min [-inf, +inf]\n"
       "  leave 1: 2 [-inf, 2]\n"
       "  enter 2: min [2, +inf]\n"
       "  cut 2: 1 < alpha 2, skips 2.4\n"
       "  leave 2: ≤ 1 [2, 2]\n"
       "leave root: 2 [2, +inf]\n"},
      {__LINE__, {"--cut=strict", "--trace=1", "--ascii", "-"},
       "enter root: max [-inf, +inf]\n"
       "  enter 1: min [-inf, +inf]\n"
       "  leave 1: 2 [-inf, 2]\n"
       "  enter 2: min [2, +inf]\n"
       "  cut 2: 1 < alpha 2, skips 2.4\n"
       "  leave 2: <= 1 [2, 2]\n"
       "leave root: 2 [2, +inf]\n"},
      {__LINE__, {"-", "--cut=strict", "--tree", "--search"},
       "max 2 [2, +inf] *\n"
       "├── min 2 [-inf, 2] *\n"
       "│   ├── leaf 2 *\n"
       "│   └── leaf 5\n"
       "└── min ≤ 1 [2, 2]\n"
       "    ├── leaf 2\n"
       "    ├── leaf 2\n"
       "    ├── leaf 1\n"
       "    └── pruned, 1 position\n"},
      {__LINE__, {"--cut=equal", "--json", "-"},
       "{\"value\": 2, \"best_moves\": [1], \"move_values\": [2, 1], "
       "\"line\": [{\"move\": 1, \"value\": 2}, {\"move\": 1, \"value\": 2}], "
       "\"positions\": 9, \"leaves\": 6, \"height\": 2, \"alpha_beta\": "
       "{\"value\": 2, \"visited\": 6, \"leaves_visited\": 3, \"pruned\": "
       "[[2, 2], [2, 3], [2, 4]], \"pruned_leaves\": [2, 1, 7]}}\n"},
      {__LINE__, {"--cut=strict", "--json", "-"},
       "{\"value\": 2, \"best_moves\": [1], \"move_values\": [2, 1], "
       "\"line\": [{\"move\": 1, \"value\": 2}, {\"move\": 1, \"value\": 2}], "
       "\"positions\": 9, \"leaves\": 6, \"height\": 2, \"alpha_beta\": "
       "{\"value\": 2, \"visited\": 8, \"leaves_visited\": 5, \"pruned\": "
       "[[2, 4]], \"pruned_leaves\": [7]}}\n"},
      // The value alone is the same under both rules.
      {__LINE__, {"--cut=strict", "-"}, "2\n"},
  };
  // The checks are EXPECT, not ASSERT, so one failing row does not hide the results of the rows
  // after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const binaryRun done = runBinary(directory, c.args, tied);
    EXPECT_EQ(0, done.status);
    EXPECT_EQ(c.out, done.out);
    EXPECT_EQ("", done.err);
  }
}

// One dashed style is expected for each pruned leaf: 2.2, 2.3 and 2.4 under the equal rule, which
// is the default here, and 2.4 alone under the strict rule.
TEST_F(exercises, CutRuleGreysWhatItPrunesInTheGraph) {
  const binaryRun equal = runBinary(directory, {"--dot", "-"}, tied);
  const binaryRun strict =
      runBinary(directory, {"--dot", "--cut=strict", "-"}, tied);
  auto count = [](const std::string& text, const std::string& word) {
    int n = 0;
    // The condition moves `at` to the next match, and the increment steps past its first
    // character. Without that step the same match would be found forever.
    for (std::size_t at = 0; (at = text.find(word, at)) != std::string::npos;
         ++at) {
      ++n;
    }
    return n;
  };
  EXPECT_EQ(3, count(equal.out, "style=dashed"));
  EXPECT_EQ(1, count(strict.out, "style=dashed"));
}

// With no operand the program prompts and reads a tree up to the first blank, so " rest" is left
// alone and brings no error. The prompt ends without a newline, so the value follows on the same
// line.
TEST_F(exercises, CutRuleWithAPromptKeepsItsBytes) {
  const binaryRun done =
      runBinary(directory, {"--cut=strict"}, "((2,5),(2,2,1,7)) rest\n");
  EXPECT_EQ(0, done.status);
  EXPECT_EQ("Please input a tree: 2\n", done.out);
  EXPECT_EQ("", done.err);
}

TEST_F(exercises, GenerateWritesTheSeedsTreesAndReadsNothing) {
  // Standard input stays closed: the trees come from the seed alone.
  const binaryRun done = runProgram(directory, {{"--generate=3"}, std::nullopt, {}});
  EXPECT_EQ(0, done.status);
  EXPECT_EQ("(((14,12),(0,3),(4,15)),((13,10),(6,5,20)),((6,18),(0,7)))\n"
            "(((14,10,3),(11,15,11),(18,20,10)),((7,17,19),(12,8)),((0,2),"
            "(6,17),(15,20,19)))\n"
            "(((17,11,3),(3,20)),((2,0,1),(17,10,2),(16,2)))\n",
            done.out);
  EXPECT_EQ("", done.err);
  // Here standard output cannot take what is written. The lost trees must show as exit status 1
  // and a message, not as a quiet success.
  const binaryRun full = runProgram(
      directory, {{"--generate=3"}, std::nullopt, {}, output::full});
  EXPECT_EQ(1, full.status);
  EXPECT_EQ("tarvok: cannot write to standard output\n", full.err);
  // The range 5..1 runs backwards. That is a usage error, status 2, found before any tree is
  // written; a run that fails later gives status 1.
  const binaryRun usage =
      runBinary(directory, {"--generate=3", "--values=5..1"}, "");
  EXPECT_EQ(2, usage.status);
  EXPECT_EQ("", usage.out);
  EXPECT_EQ("tarvok: --values=LO..HI takes LO <= HI, both from -2147483647 "
            "to 2147483647\nTry 'tarvok --help' for more information.\n",
            usage.err);
  // When the root's children are all leaves, no position below the root can be cut short, so even
  // one pruned leaf is out of reach. Only the start of the message is matched.
  const binaryRun tooHard = runBinary(
      directory, {"--generate=1", "--depth=1", "--min-pruned=1"}, "");
  EXPECT_EQ(1, tooHard.status);
  EXPECT_EQ("", tooHard.out);
  EXPECT_NE(std::string::npos, tooHard.err.find("--min-pruned=1: 10000"));
}

// The first run's standard output becomes the second run's standard input, one tree a line, which
// checks that the generator writes what the reader accepts.
TEST_F(exercises, GeneratedTreesAreTheKeysInput) {
  const binaryRun trees = runBinary(
      directory, {"--generate=10", "--seed=7", "--min-pruned=3"}, "");
  ASSERT_EQ(0, trees.status);
  const binaryRun keys =
      runBinary(directory, {"--lines", "--explain", "--names", "-"}, trees.out);
  EXPECT_EQ(0, keys.status);
  EXPECT_EQ("", keys.err);
  int records = 0, prunedLines = 0;
  // "==> -:" heads the record of a tree from standard input, so the matches count the records.
  for (std::size_t at = 0; (at = keys.out.find("==> -:", at)) != std::string::npos; ++at) {
    ++records;
  }
  // The leading newline and the padding after the colon tie the match to the "pruned:" row and
  // keep out the "pruned leaves:" row that --explain also prints.
  for (std::size_t at = 0; (at = keys.out.find("\npruned:       ", at)) != std::string::npos; ++at) {
    ++prunedLines;
    EXPECT_NE(0, keys.out.compare(at, 20, "\npruned:       none"));
  }
  EXPECT_EQ(10, records);
  EXPECT_EQ(10, prunedLines);
}

TEST_F(exercises, BlankDotIsTheQuestionAndDotDrawsIt) {
  ASSERT_STRNE("", TARVOK_DOT) << "dot not found: install graphviz";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the shell command reads it.
  std::ofstream(directory / "tree.txt") << "((3,12,8),(2,4,6),(14,5,2))\n";
  const std::string command =
      std::string("cd \"") + directory.string() + "\" && \"" + TARVOK_BINARY +
      "\" --dot --blank --names tree.txt | \"" + TARVOK_DOT +
      "\" -Tsvg > question.svg 2>dot.err";
  // A pipeline's status is that of its last command, here dot, so dot's standard error is what the
  // failure message shows.
  ASSERT_EQ(0, std::system(command.c_str())) << fileText(directory / "dot.err");
  const std::string svg = fileText(directory / "question.svg");
  // Leaves with names and values, the pruned 4 and 6 among them; inner
  // positions with their names alone.
  EXPECT_NE(std::string::npos, svg.find(">I: 4<"));
  EXPECT_NE(std::string::npos, svg.find(">J: 6<"));
  EXPECT_NE(std::string::npos, svg.find(">A<"));
  // The root's value is 3, so "A: 3" would give the answer away, as would grey on the pruned
  // leaves.
  EXPECT_EQ(std::string::npos, svg.find("A: 3"));
  EXPECT_EQ(std::string::npos, svg.find("grey"));
  const binaryRun tree =
      runBinary(directory, {"--tree", "--blank", "tree.txt"}, "");
  EXPECT_EQ(0, tree.status);
  EXPECT_EQ("max\n├── min\n│   ├── leaf 3\n│   ├── leaf 12\n│   └── leaf 8\n"
            "├── min\n│   ├── leaf 2\n│   ├── leaf 4\n│   └── leaf 6\n"
            "└── min\n    ├── leaf 14\n    ├── leaf 5\n    └── leaf 2\n",
            tree.out);
  EXPECT_EQ("", tree.err);
  // --blank only changes a drawing, so without --dot or --tree it is a usage error and nothing is
  // drawn.
  const binaryRun alone = runBinary(directory, {"--blank", "tree.txt"}, "");
  EXPECT_EQ(2, alone.status);
  EXPECT_EQ("", alone.out);
}

// Runs `command` under script(1), its standard streams on a
// pseudo-terminal, in `directory`; what the terminal showed, "\r\n" as
// "\n", and the exit status.
binaryRun atTerminal(const std::filesystem::path& directory,
                     const std::string& command) {
  // The command stands inside single quotes, so it must not hold one itself; callers quote with
  // double quotes. With -e, script exits with the command's own status. Its typescript goes to
  // /dev/null, because the copy it sends to standard output is the one kept.
  const std::string line = "cd \"" + directory.string() +
                           "\" && script -qec '" + command +
                           "' /dev/null < /dev/null > terminal.txt";
  binaryRun run;
  const int status = std::system(line.c_str());
  // An end by a signal becomes -1, which matches no exit status a test expects.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The terminal turns each newline into "\r\n", so the carriage returns are dropped. `err` stays
  // empty, since the terminal merges the streams.
  for (char c : fileText(directory / "terminal.txt")) {
    if (c != '\r') run.out += c;
  }
  return run;
}

// In "(3 5)" the 5 stands in column 4, where strict reading stops. Lenient reading skips the blank
// and joins the digits into 35.
constexpr const char* dataWarning =
    "tarvok_data.txt:1:4: warning: expected ',' or ')' after the leaf 3, "
    "found '5'\n"
    "    1 | (3 5)\n"
    "      |    ^\n"
    "tarvok_data.txt:1:4: note: read leniently, this text gives 35\n";

TEST_F(exercises, WarnsAtATerminalOfATextReadLeniently) {
  std::ofstream(directory / "tarvok_data.txt") << "(3 5)\n";
  const std::string program = std::string("\"") + TARVOK_BINARY + "\"";
  struct Case {
    int line;
    std::string command;
    std::string shown;
  };
  // Redirections in a command are carried out by the shell inside the terminal, so they take away
  // just the streams they name. In the err.txt row, cat would reveal a warning that had gone to
  // the file.
  const Case cases[] = {
      {__LINE__, program + " -f", std::string(dataWarning) + "35\n"},
      {__LINE__, program + " -f --warnings=auto", std::string(dataWarning) + "35\n"},
      // --lenient chose the reading; never says no.
      {__LINE__, program + " -f --lenient", "35\n"},
      {__LINE__, program + " -f --lenient --warnings=always",
       std::string(dataWarning) + "35\n"},
      {__LINE__, program + " -f --warnings=never", "35\n"},
      // Standard error to a file or a pipe: not one byte more.
      {__LINE__, program + " -f 2>err.txt; cat err.txt", "35\n"},
      {__LINE__, program + " -f 2>&1 | cat", "35\n"},
      // A plain text, a value that strict reading gives too: nothing.
      {__LINE__, "printf \"((3,5),(2,9))\\n\" | " + program,
       "Please input a tree: 3\n"},
      // At the prompt, the rest of the typed line was not read. Standard
      // input is a pipe here; the warning goes where a person reads it.
      {__LINE__, "printf \"((1, 12), (5, 6))\\n\" | " + program,
       "Please input a tree: "
       "<stdin>:1:5: warning: expected a leaf or '(' after ',', found the end "
       "of the text\n"
       "    1 | ((1,\n"
       "      |     ^\n"
       "<stdin>:1:2: note: to match this '('\n"
       "    1 | ((1,\n"
       "      |  ^\n"
       "<stdin>:1:5: note: read leniently, this text gives 1\n"
       "<stdin>:1:5: note: the tree ended at this blank, and the rest of the "
       "line was not read; type the tree without blanks\n"
       "    1 | ((1, 12), (5, 6))\n"
       "      |     ^\n"
       "1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.command);
    // Prompt, warning and value come back as one text, so this also checks that a warning appears
    // after the prompt and before the value.
    const binaryRun shown = atTerminal(directory, c.command);
    EXPECT_EQ(0, shown.status);
    EXPECT_EQ(c.shown, shown.out);
  }
}

// An invocation here lists the arguments, the text on standard input (closed when nullopt) and the
// text of the data file.
TEST_F(exercises, KeepsThePromptsAndDataFilesBytesWithoutATerminal) {
  struct Case {
    int line;
    invocation how;
    std::string out;
    std::string err;
  };
  // The literal is split because a hex escape takes every hex digit that follows, so the 5 would
  // otherwise join \x92. The three bytes are a Unicode minus sign, which lenient reading skips:
  // the leaf counts as 5, the first move gives 3, and the answer is 3. Read as -5, it would give
  // 2.
  const std::string minus = "((3,\xe2\x88\x92" "5),(2,9))\n";
  const Case cases[] = {
      {__LINE__, {{}, "((1, 12), (5, 6))\n", {}}, "Please input a tree: 1\n", ""},
      {__LINE__, {{}, "[[3,12,8],[2,4,6],[14,5,2]]\n", {}},
       "Please input a tree: 14\n", ""},
      {__LINE__, {{}, minus, {}}, "Please input a tree: 3\n", ""},
      {__LINE__, {{"-f"}, std::nullopt, "(3 5)\n"}, "35\n", ""},
      {__LINE__, {{"--warnings=auto", "-f"}, std::nullopt, "(3 5)\n"}, "35\n", ""},
      // Asked for outright, the warning comes in a file too.
      {__LINE__, {{"-f", "--warnings=always"}, std::nullopt, "(3 5)\n"}, "35\n",
       dataWarning},
      {__LINE__,
       {{"--warnings=always", "--explain"}, "[[3,12,8],[2,4,6],[14,5,2]]\n", {}},
       // Leniently, the brackets are skipped and every leaf is a move of
       // the root, but the last 2, whose digits the end of the text cuts.
       "value:        14\n"
       "to move:      max, the maximizing player\n"
       "best move:    7\n"
       "move values:  1: 3, 2: 12, 3: 8, 4: 2, 5: 4, and 3 more\n"
       "line of play: 7 (14)\n"
       "size:         9 positions, 8 without children, height 1\n"
       "alpha-beta:   value 14, visits 9 of 9 positions and 8 of 8 without "
       "children\n"
       "pruned leaves: none\n"
       "pruned:       none\n",
       "<stdin>:1:1: warning: expected '(' to open the tree, found '['; did "
       "you mean '('?\n"
       "    1 | [[3,12,8],[2,4,6],[14,5,2]]\n"
       "      | ^\n"
       "<stdin>:1:1: note: read leniently, this text gives 14\n"},
      // FILE and "-" read strictly: their errors are as they were.
      {__LINE__, {{"--warnings=always", "-"}, "(3 5)\n", {}}, "",
       "<stdin>:1:4: error: expected ',' or ')' after the leaf 3, found '5'\n"
       "    1 | (3 5)\n"
       "      |    ^\n"
       "<stdin>:1:4: note: with --lenient, this text is read leniently and "
       "gives 35\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const binaryRun done = start(c.how);
    // The strict "-" row is the only one that must fail, and it is picked by its index, 7. A row
    // added or moved ahead of it means changing that index.
    EXPECT_EQ(c.line == cases[7].line ? 1 : 0, done.status);
    EXPECT_EQ(c.out, done.out);
    EXPECT_EQ(c.err, done.err);
  }
  // An unknown WHEN is refused as a usage error before any prompt, so standard error holds only
  // the message and the hint.
  const binaryRun bad = runBinary(directory, {"--warnings=sometimes"}, "");
  EXPECT_EQ(2, bad.status);
  EXPECT_EQ("tarvok: --warnings=WHEN takes 'auto', 'always' or 'never', not "
            "'sometimes'\nTry 'tarvok --help' for more information.\n",
            bad.err);
}

}  // namespace
