// Exercises through the real program: the tie rule of --cut in every view
// of the search; random trees from --generate, and their keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace {

class exercises : public programTest {};

// 2.1's 2 ties alpha 2 (from move 1): the equal rule cuts there, the strict
// rule reads on through 2.2's 2 and cuts at 2.3's 1, which passes alpha.
constexpr const char* tied = "((2,5),(2,2,1,7))\n";

TEST_F(exercises, CutRuleShowsInTheTraceThePicturesAndTheAnalysis) {
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string out;
  };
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
       "[[2, 2], [2, 3], [2, 4]]}}\n"},
      {__LINE__, {"--cut=strict", "--json", "-"},
       "{\"value\": 2, \"best_moves\": [1], \"move_values\": [2, 1], "
       "\"line\": [{\"move\": 1, \"value\": 2}, {\"move\": 1, \"value\": 2}], "
       "\"positions\": 9, \"leaves\": 6, \"height\": 2, \"alpha_beta\": "
       "{\"value\": 2, \"visited\": 8, \"leaves_visited\": 5, \"pruned\": "
       "[[2, 4]]}}\n"},
      // The value alone is the same under both rules.
      {__LINE__, {"--cut=strict", "-"}, "2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const binaryRun done = runBinary(directory, c.args, tied);
    EXPECT_EQ(0, done.status);
    EXPECT_EQ(c.out, done.out);
    EXPECT_EQ("", done.err);
  }
}

TEST_F(exercises, CutRuleGreysWhatItPrunesInTheGraph) {
  const binaryRun equal = runBinary(directory, {"--dot", "-"}, tied);
  const binaryRun strict =
      runBinary(directory, {"--dot", "--cut=strict", "-"}, tied);
  auto count = [](const std::string& text, const std::string& word) {
    int n = 0;
    for (std::size_t at = 0; (at = text.find(word, at)) != std::string::npos;
         ++at) {
      ++n;
    }
    return n;
  };
  EXPECT_EQ(3, count(equal.out, "style=dashed"));
  EXPECT_EQ(1, count(strict.out, "style=dashed"));
}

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
  const binaryRun full = runProgram(
      directory, {{"--generate=3"}, std::nullopt, {}, output::full});
  EXPECT_EQ(1, full.status);
  EXPECT_EQ("tarvok: cannot write to standard output\n", full.err);
  const binaryRun usage =
      runBinary(directory, {"--generate=3", "--values=5..1"}, "");
  EXPECT_EQ(2, usage.status);
  EXPECT_EQ("", usage.out);
  EXPECT_EQ("tarvok: --values=LO..HI takes LO <= HI, both from -2147483647 "
            "to 2147483647\nTry 'tarvok --help' for more information.\n",
            usage.err);
  const binaryRun tooHard = runBinary(
      directory, {"--generate=1", "--depth=1", "--min-pruned=1"}, "");
  EXPECT_EQ(1, tooHard.status);
  EXPECT_EQ("", tooHard.out);
  EXPECT_NE(std::string::npos, tooHard.err.find("--min-pruned=1: 10000"));
}

TEST_F(exercises, GeneratedTreesAreTheKeysInput) {
  const binaryRun trees = runBinary(
      directory, {"--generate=10", "--seed=7", "--min-pruned=3"}, "");
  ASSERT_EQ(0, trees.status);
  const binaryRun keys =
      runBinary(directory, {"--lines", "--explain", "--names", "-"}, trees.out);
  EXPECT_EQ(0, keys.status);
  EXPECT_EQ("", keys.err);
  int records = 0, prunedLines = 0;
  for (std::size_t at = 0; (at = keys.out.find("==> -:", at)) != std::string::npos; ++at) {
    ++records;
  }
  for (std::size_t at = 0; (at = keys.out.find("\npruned:       ", at)) != std::string::npos; ++at) {
    ++prunedLines;
    EXPECT_NE(0, keys.out.compare(at, 20, "\npruned:       none"));
  }
  EXPECT_EQ(10, records);
  EXPECT_EQ(10, prunedLines);
}

TEST_F(exercises, BlankDotIsTheQuestionAndDotDrawsIt) {
  ASSERT_STRNE("", TARVOK_DOT) << "dot not found: install graphviz";
  std::ofstream(directory / "tree.txt") << "((3,12,8),(2,4,6),(14,5,2))\n";
  const std::string command =
      std::string("cd \"") + directory.string() + "\" && \"" + TARVOK_BINARY +
      "\" --dot --blank --names tree.txt | \"" + TARVOK_DOT +
      "\" -Tsvg > question.svg 2>dot.err";
  ASSERT_EQ(0, std::system(command.c_str())) << fileText(directory / "dot.err");
  const std::string svg = fileText(directory / "question.svg");
  // Leaves with names and values, the pruned 4 and 6 among them; inner
  // positions with their names alone.
  EXPECT_NE(std::string::npos, svg.find(">I: 4<"));
  EXPECT_NE(std::string::npos, svg.find(">J: 6<"));
  EXPECT_NE(std::string::npos, svg.find(">A<"));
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
  const binaryRun alone = runBinary(directory, {"--blank", "tree.txt"}, "");
  EXPECT_EQ(2, alone.status);
  EXPECT_EQ("", alone.out);
}

}  // namespace
