// The search experiments through the real program: --algorithm, --order,
// --guess and --seed, the "search" key of --json and the lines of
// --explain, one tree and batches, --notation, and the usage errors of the
// outputs that show alpha-beta's own search.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace {

const std::string example = "((3,12,8),(2,4,6),(14,5,2))";

class searchExperiments : public programTest {
 protected:
  void SetUp() override {
    programTest::SetUp();
    std::ofstream(directory / "tree.txt") << "((3,12,8),\n(2,4,6),(14,5,2))\n";
    // Three positions, one a line; the second has a tie at the root.
    std::ofstream(directory / "positions.txt")
        << example << "\n((1,2),(2,0))\n(((5,1),(6,7)),((2,9),(4,3)))\n";
  }

  binaryRun run(std::vector<std::string> args,
                std::optional<std::string> input = std::nullopt) {
    return start({std::move(args), std::move(input), {}});
  }
};

TEST_F(searchExperiments, JsonGainsTheSearchKeyOnlyWhenAsked) {
  const binaryRun plain = run({"--json", "tree.txt"});
  ASSERT_EQ(0, plain.status);
  EXPECT_EQ(std::string::npos, plain.out.find("\"search\""));
  // As written and alpha-beta, named: the same object and one more key.
  for (const char* option : {"--algorithm=alphabeta", "--order=as-written"}) {
    SCOPED_TRACE(option);
    const binaryRun asked = run({"--json", option, "tree.txt"});
    ASSERT_EQ(0, asked.status);
    EXPECT_EQ("", asked.err);
    const nlohmann::json withKey = nlohmann::json::parse(asked.out);
    nlohmann::json without = withKey;
    without.erase("search");
    EXPECT_EQ(nlohmann::json::parse(plain.out), without);
    EXPECT_EQ("alphabeta", withKey["search"]["algorithm"]);
    EXPECT_EQ("as-written", withKey["search"]["order"]);
  }
}

TEST_F(searchExperiments, EachAlgorithmsFiguresUnderItsNames) {
  struct Case {
    int line;
    std::vector<std::string> args;
    // visited, distinct, leaves, distinct leaves, passes, re-searches,
    // cuts, first-child cuts
    std::vector<int> counts;
    std::string depths;
  };
  const Case cases[] = {
      {__LINE__, {"--algorithm=minimax"}, {13, 13, 9, 9, 1, 0, 0, 0},
       "1/0 3/0 9/0"},
      {__LINE__, {"--algorithm=alphabeta"}, {11, 11, 7, 7, 1, 0, 1, 1},
       "1/0 3/1 7/0"},
      {__LINE__, {"--algorithm=pvs"}, {11, 11, 7, 7, 1, 0, 1, 1},
       "1/0 3/1 7/0"},
      {__LINE__, {"--algorithm=mtdf"}, {14, 11, 7, 7, 2, 0, 3, 3},
       "2/1 4/2 8/0"},
      {__LINE__, {"--algorithm=sss"}, {25, 11, 7, 7, 4, 0, 5, 4},
       "4/1 10/4 11/0"},
      // A guess at the value: one pass each side of it, as from 0 here.
      {__LINE__, {"--algorithm=mtdf", "--guess=3"}, {14, 11, 7, 7, 2, 0, 3, 3},
       "2/1 4/2 8/0"},
      // From far above: a pass at 100 proves less than 100, ...
      {__LINE__, {"--algorithm=mtdf", "--guess=100"},
       {25, 11, 7, 7, 4, 0, 5, 4}, "4/1 10/4 11/0"},
      {__LINE__, {"--order=best"}, {9, 9, 5, 5, 1, 0, 2, 2}, "1/0 3/2 5/0"},
      {__LINE__, {"--order=worst"}, {13, 13, 9, 9, 1, 0, 0, 0},
       "1/0 3/0 9/0"},
  };
  const char* const keys[] = {"visited",    "distinct_visited",
                              "leaves_visited", "distinct_leaves_visited",
                              "passes",     "researches",
                              "cuts",       "first_child_cuts"};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "--json");
    args.push_back("tree.txt");
    const binaryRun done = run(args);
    ASSERT_EQ(0, done.status) << done.err;
    const nlohmann::json search = nlohmann::json::parse(done.out)["search"];
    EXPECT_EQ(3, search["value"]);
    for (std::size_t i = 0; i < c.counts.size(); ++i) {
      EXPECT_EQ(c.counts[i], search[keys[i]]) << keys[i];
    }
    std::string depths;
    for (const auto& depth : search["depths"]) {
      depths += (depths.empty() ? "" : " ") +
                std::to_string(depth["visited"].get<int>()) + "/" +
                std::to_string(depth["cuts"].get<int>());
    }
    EXPECT_EQ(c.depths, depths);
    EXPECT_TRUE(search["effective_branching"].is_number());
  }
}

TEST_F(searchExperiments, AlphaBetaObjectFollowsTheOrderNamingPositionsAsWritten) {
  const binaryRun done = run({"--json", "--order=best", "tree.txt"});
  ASSERT_EQ(0, done.status);
  const nlohmann::json json = nlohmann::json::parse(done.out);
  EXPECT_EQ(9, json["alpha_beta"]["visited"]);
  EXPECT_EQ(5, json["alpha_beta"]["leaves_visited"]);
  // The third position's 2 is taken first, and 5 and 14 are skipped.
  EXPECT_EQ(nlohmann::json::parse("[[2, 2], [2, 3], [3, 2], [3, 1]]"),
            json["alpha_beta"]["pruned"]);
  // The moves and the line of play are as written whatever the order.
  EXPECT_EQ(nlohmann::json::parse("[1]"), json["best_moves"]);
  EXPECT_EQ(1, json["line"][0]["move"]);
  // The tie rule follows the order too: the second position takes 3, its
  // second child, first; that ties alpha, where the equal rule stops and
  // the strict one does not.
  const binaryRun equal = run({"--json", "--order=best", "-"}, "((3,4),(5,3,4))");
  const binaryRun strict =
      run({"--json", "--order=best", "--cut=strict", "-"}, "((3,4),(5,3,4))");
  EXPECT_EQ(nlohmann::json::parse("[[2, 3], [2, 1]]"),
            nlohmann::json::parse(equal.out)["alpha_beta"]["pruned"]);
  EXPECT_EQ(nlohmann::json::parse("[]"),
            nlohmann::json::parse(strict.out)["alpha_beta"]["pruned"]);
}

TEST_F(searchExperiments, ExplainEndsWithTheFigures) {
  const binaryRun done =
      run({"--explain", "--algorithm=sss", "--order=best", "tree.txt"});
  ASSERT_EQ(0, done.status);
  const std::string tail =
      "search:       sss, children best first\n"
      "visited:      12 positions (9 distinct), 5 leaves evaluated (5 "
      "distinct)\n"
      "passes:       2, re-searches 0\n"
      "cuts:         4, 4 of them at a first child\n"
      "by depth:     0: 2/1, 1: 4/3, 2: 6/0 (visited/cuts)\n"
      "branching:    2.23607, effective\n";
  ASSERT_GE(done.out.size(), tail.size());
  EXPECT_EQ(tail, done.out.substr(done.out.size() - tail.size()));
  const binaryRun plain = run({"--explain", "tree.txt"});
  EXPECT_EQ(std::string::npos, plain.out.find("search:"));
  // A shuffle has no "first": it names the order as what it is.
  const binaryRun shuffled =
      run({"--explain", "--order=shuffle", "--seed=2", "tree.txt"});
  EXPECT_NE(std::string::npos,
            shuffled.out.find("search:       alphabeta, children shuffled\n"));
}

TEST_F(searchExperiments, BatchesGiveEveryTreesFigures) {
  for (const char* jobs : {"--jobs=1", "--jobs=3"}) {
    SCOPED_TRACE(jobs);
    const binaryRun done = run(
        {"--json", "--lines", "--algorithm=pvs", jobs, "positions.txt"});
    ASSERT_EQ(0, done.status) << done.err;
    std::istringstream lines(done.out);
    std::vector<int> values;
    for (std::string line; std::getline(lines, line);) {
      const nlohmann::json json = nlohmann::json::parse(line);
      EXPECT_EQ("pvs", json["search"]["algorithm"]);
      EXPECT_EQ(json["value"], json["search"]["value"]);
      values.push_back(json["search"]["value"]);
    }
    EXPECT_EQ((std::vector<int>{3, 1, 5}), values);
  }
  // Several FILEs: one record each, with its figures.
  std::ofstream(directory / "other.txt") << "(1,(5,6))\n";
  const binaryRun files =
      run({"--json", "--algorithm=pvs", "tree.txt", "other.txt"});
  ASSERT_EQ(0, files.status) << files.err;
  std::istringstream lines(files.out);
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_EQ(0, nlohmann::json::parse(first)["search"]["researches"]);
  EXPECT_EQ(1, nlohmann::json::parse(second)["search"]["researches"]);
}

TEST_F(searchExperiments, ShuffleIsReproducibleFromItsSeed) {
  const std::string big =
      "(((1,9,4),(7,2,8),(3,6,5)),((9,1,5),(2,8,3),(6,4,7)),((5,5,1),(8,2,9),"
      "(4,7,3)))";
  const binaryRun one = run({"--notation", "--order=shuffle", "--seed=5", "-"},
                            big);
  const binaryRun again =
      run({"--notation", "--order=shuffle", "--seed=5", "-"}, big);
  const binaryRun other =
      run({"--notation", "--order=shuffle", "--seed=6", "-"}, big);
  const binaryRun byDefault = run({"--notation", "--order=shuffle", "-"}, big);
  const binaryRun seedOne =
      run({"--notation", "--order=shuffle", "--seed=1", "-"}, big);
  ASSERT_EQ(0, one.status) << one.err;
  EXPECT_EQ(one.out, again.out);
  EXPECT_NE(one.out, other.out);
  EXPECT_NE(big + "\n", one.out);
  EXPECT_EQ(seedOne.out, byDefault.out);
}

TEST_F(searchExperiments, NotationWritesTheTreeInTheOrderAsked) {
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string input;
    std::string out;
  };
  const Case cases[] = {
      {__LINE__, {"--notation", "-"}, "( (3, 12,8),\n(2,4,6) ,(14,5,2))\n",
       example + "\n"},
      {__LINE__, {"--notation", "--order=best", "-"}, example,
       "((3,8,12),(2,4,6),(2,5,14))\n"},
      {__LINE__, {"--notation", "--order=worst", "-"}, example,
       "((6,4,2),(14,5,2),(12,8,3))\n"},
      // With min to move, the smallest first at the root, the largest
      // under it.
      {__LINE__, {"--notation", "--order=best", "--root=min", "-"}, example,
       "((6,4,2),(12,8,3),(14,5,2))\n"},
      {__LINE__, {"--notation", "-"}, "((),(()),-7)", "((),(()),-7)\n"},
      {__LINE__, {"--notation", "-"}, "()", "()\n"},
      // Read leniently, tidied.
      {__LINE__, {"--notation", "--lenient", "-"}, "((1 2),(3;4)", "((12),(34))\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const binaryRun done = run(c.args, c.input);
    EXPECT_EQ(0, done.status);
    EXPECT_EQ(c.out, done.out);
    EXPECT_EQ("", done.err);
  }
  // Read back, the text gives the same analysis.
  const binaryRun written = run({"--notation", "--order=best", "tree.txt"});
  const binaryRun back = run({"--json", "-"}, written.out);
  const binaryRun original = run({"--json", "--order=best", "tree.txt"});
  EXPECT_EQ(nlohmann::json::parse(back.out)["value"],
            nlohmann::json::parse(original.out)["value"]);
  EXPECT_EQ(nlohmann::json::parse(back.out)["alpha_beta"]["leaves_visited"],
            nlohmann::json::parse(original.out)["alpha_beta"]["leaves_visited"]);
}

TEST_F(searchExperiments, TracesFollowTheAlgorithmAndTheOrder) {
  // PVS: the probe of the second position proves 5 or more, and the
  // re-search is marked.
  const binaryRun pvs = run({"--trace", "--algorithm=pvs", "-"}, "(1,(5,6))");
  EXPECT_EQ(
      "enter root: max [-inf, +inf]\n"
      "  enter 1: leaf [-inf, +inf]\n"
      "  leave 1: 1 [-inf, +inf]\n"
      "  enter 2: min [1, 2]\n"
      "    enter 2.1: leaf [1, 2]\n"
      "    leave 2.1: 5 [1, 2]\n"
      "    enter 2.2: leaf [1, 2]\n"
      "    leave 2.2: 6 [1, 2]\n"
      "  leave 2: \u2265 5 [1, 2]\n"
      "  enter 2: min [5, +inf], re-search\n"
      "    enter 2.1: leaf [5, +inf]\n"
      "    leave 2.1: 5 [5, +inf]\n"
      "  cut 2: 5 \u2264 alpha 5, skips 2.2\n"
      "  leave 2: \u2264 5 [5, +inf]\n"
      "leave root: 5 [5, +inf]\n",
      pvs.out);
  // MTD(f) from 0 on the example: two passes, each announced.
  const binaryRun mtdf =
      run({"--trace", "--json", "--algorithm=mtdf", "tree.txt"});
  ASSERT_EQ(0, mtdf.status) << mtdf.err;
  std::istringstream events(mtdf.out);
  std::vector<std::string> passes;
  int researches = 0;
  for (std::string line; std::getline(events, line);) {
    const nlohmann::json event = nlohmann::json::parse(line);
    if (event["event"] == "pass") {
      passes.push_back(std::to_string(event["number"].get<int>()) + " " +
                       std::to_string(event["alpha"].get<int>()) + " " +
                       std::to_string(event["beta"].get<int>()));
    }
    if (event.contains("research")) ++researches;
  }
  EXPECT_EQ((std::vector<std::string>{"1 -1 0", "2 3 4"}), passes);
  EXPECT_EQ(0, researches);
  // SSS*: the first pass from above every value.
  const binaryRun sss = run({"--trace", "--algorithm=sss", "tree.txt"});
  EXPECT_EQ(0, sss.out.rfind("pass 1: [+inf, +inf]\nenter root: max", 0));
  EXPECT_NE(std::string::npos, sss.out.find("pass 4: [2, 3]\n"));
  // Alpha-beta in the best order: the cuts list what they skip as written,
  // in the order the search would have taken it.
  const binaryRun best = run({"--trace", "--json", "--order=best", "tree.txt"});
  EXPECT_NE(std::string::npos,
            best.out.find("\"skipped\": [[3, 2], [3, 1]]"))
      << best.out;
  const binaryRun bestText = run({"--trace", "--order=best", "tree.txt"});
  EXPECT_NE(std::string::npos, bestText.out.find("skips 3.2, 3.1\n"));
  EXPECT_NE(std::string::npos, bestText.out.find("    enter 3.3: leaf"));
  // Without the options the trace is alpha-beta's as ever.
  EXPECT_EQ(run({"--trace", "tree.txt"}).out,
            run({"--trace", "--algorithm=alphabeta", "tree.txt"}).out);
}

TEST_F(searchExperiments, UsageErrorsSayWhatGoesWithWhat) {
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {__LINE__, {"--html", "--algorithm=pvs"},
       "--html shows alpha-beta's search: not with --algorithm=pvs"},
      {__LINE__, {"--tree", "--algorithm=mtdf"},
       "--tree shows alpha-beta's search: not with --algorithm=mtdf"},
      {__LINE__, {"--dot", "--algorithm=sss"},
       "--dot shows alpha-beta's search: not with --algorithm=sss"},
      {__LINE__, {"--tree", "--search", "--algorithm=minimax"},
       "--search shows alpha-beta's search: not with --algorithm=minimax"},
      {__LINE__, {"--html", "--practice", "--algorithm=pvs"},
       "--practice shows alpha-beta's search: not with --algorithm=pvs"},
      {__LINE__, {"--json", "--guess=4"}, "--guess goes with --algorithm=mtdf"},
      {__LINE__, {"--algorithm=sss", "--guess=4"},
       "--guess goes with --algorithm=mtdf"},
      {__LINE__, {"--guess=x", "--algorithm=mtdf"},
       "--guess=G takes a whole number from -2147483648 to 2147483647, not "
       "'x'"},
      {__LINE__, {"--guess=2147483648", "--algorithm=mtdf"},
       "--guess=G takes a whole number from -2147483648 to 2147483647, not "
       "'2147483648'"},
      // Past INT_MIN by one, and far past it: refused, not taken as INT_MIN.
      {__LINE__, {"--guess=-2147483649", "--algorithm=mtdf"},
       "--guess=G takes a whole number from -2147483648 to 2147483647, not "
       "'-2147483649'"},
      {__LINE__, {"--guess=-99999999999", "--algorithm=mtdf"},
       "--guess=G takes a whole number from -2147483648 to 2147483647, not "
       "'-99999999999'"},
      {__LINE__, {"--algorithm=PVS"},
       "--algorithm=NAME takes 'minimax', 'alphabeta', 'pvs', 'mtdf' or "
       "'sss', not 'PVS'"},
      {__LINE__, {"--algorithm"},
       "option '--algorithm' needs a value: --algorithm=NAME, 'minimax', "
       "'alphabeta', 'pvs', 'mtdf' or 'sss'"},
      {__LINE__, {"--order=random"},
       "--order=RULE takes 'as-written', 'best', 'worst' or 'shuffle', not "
       "'random'"},
      {__LINE__, {"--order=best", "--seed=3"},
       "--depth, --fanout, --values, --distinct and --min-pruned go with "
       "--generate, and --seed with --generate or --order=shuffle"},
      {__LINE__, {"--generate=2", "--order=best"},
       "--generate writes trees and searches none: not with --algorithm or "
       "--order"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    std::vector<std::string> args = c.args;
    if (args[0] != "--generate=2") args.push_back("tree.txt");
    const binaryRun done = run(args);
    EXPECT_EQ(2, done.status);
    EXPECT_EQ("", done.out);
    EXPECT_EQ("tarvok: " + c.message +
                  "\nTry 'tarvok --help' for more information.\n",
              done.err);
  }
  // What does go: another algorithm with --trace, --notation and the value.
  for (const char* output : {"--trace", "--notation", "--json", "--explain"}) {
    EXPECT_EQ(0, run({output, "--algorithm=sss", "tree.txt"}).status) << output;
  }
  const binaryRun value = run({"--algorithm=sss", "--order=worst", "tree.txt"});
  EXPECT_EQ("3\n", value.out);
  // Every output takes any order: names and the page name and draw the
  // positions as written (order_names_test.cpp).
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--html", "--order=best"},
        {"--html", "--practice", "--order=worst"},
        {"--trace", "--names", "--order=worst"},
        {"--html", "--names", "--order=shuffle", "--seed=2"}}) {
    std::vector<std::string> withFile = args;
    withFile.push_back("tree.txt");
    const binaryRun done = run(withFile);
    EXPECT_EQ(0, done.status) << args[0] << " " << args.back();
    EXPECT_EQ("", done.err);
  }
}

}  // namespace
