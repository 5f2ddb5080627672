// Batches of small trees whose value alone is asked for, on the real
// program: good and bad lines mixed, each line's record and message the
// same as the full reading gives them, which the --json records show, for
// either player at the root and on one thread or eight. The suite's name
// starts with "batch", so that the ThreadSanitizer preset runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_binary.h"
#include "support/tree_helpers.h"

namespace {

// Lines of small trees: plain ones with blanks, tabs and CRs, ones
// with a slip, ones past the one-pass reading's bounds, empty lines and
// CR LF line ends; then one large tree, worth -30, or -31 with the
// minimizing player at the root.
std::string smallTrees(unsigned seed, int count) {
  std::mt19937 random(seed);
  const auto pick = [&](unsigned upTo) {
    return std::uniform_int_distribution<unsigned>(0, upTo)(random);
  };
  const auto tree = [&](auto& self, int depth) -> std::string {
    static const char* const leaves[] = {"3",  "-5",         "0",
                                         "-0", "2147483647", "-2147483647",
                                         "17", "0042"};
    static const char* const blanks[] = {"", "", "", " ", "\t", "\r", " \t"};
    std::string out = "(";
    const unsigned children = pick(4);
    for (unsigned i = 0; i < children; ++i) {
      if (i != 0) out += ',';
      out += blanks[pick(6)];
      out += depth != 0 && pick(2) == 0 ? self(self, depth - 1)
                                        : std::string(leaves[pick(7)]);
      out += blanks[pick(6)];
    }
    return out + ")";
  };
  static const char slips[] = "(),- 9x.";
  std::string text;
  for (int i = 0; i < count; ++i) {
    std::string line = tree(tree, 5);
    switch (pick(9)) {
      case 0:  // one byte changed, removed or added
        line[pick(static_cast<unsigned>(line.size()) - 1)] = slips[pick(7)];
        break;
      case 1:
        line.erase(pick(static_cast<unsigned>(line.size()) - 1), 1);
        break;
      case 2:
        line.insert(pick(static_cast<unsigned>(line.size())), 1, slips[pick(7)]);
        break;
      case 3:  // deeper than the one pass follows, or than the limit
        line = nested(static_cast<int>(pick(1)) == 0 ? 300 : 10001, line);
        break;
      case 4:  // a leaf out of range
        line.insert(line.size() - 1, ",2147483648");
        break;
      case 5:  // a blank before the tree
        line.insert(0, 1, ' ');
        break;
      default:
        break;
    }
    text += line;
    text += pick(5) == 0 ? "\r\n" : pick(10) == 0 ? "\n\n" : "\n";
  }
  // A line long enough to be split among the threads.
  std::string large = "(";
  for (int i = 0; i < 100000; ++i) large += "-31,";
  text += large + "(5,-30))\n";
  return text;
}

class batchSmallTrees : public programTest {};

TEST_F(batchSmallTrees, GiveTheRecordsAndMessagesOfTheFullReading) {
  std::ofstream(directory / "small.txt", std::ios::binary)
      << smallTrees(2026, 3000);
  for (const char* root : {"--root=max", "--root=min"}) {
    for (const char* jobs : {"--jobs=1", "--jobs=8"}) {
      SCOPED_TRACE(testing::Message() << root << " " << jobs);
      const binaryRun values =
          start({{root, jobs, "--lines", "small.txt"}, std::nullopt, {}});
      const binaryRun json = start(
          {{root, jobs, "--json", "--lines", "small.txt"}, std::nullopt, {}});
      // What the value records must be, from the --json records, which
      // are written from the tree the full reading builds.
      std::string expected;
      int good = 0;
      int bad = 0;
      std::size_t at = 0;
      while (at < json.out.size()) {
        const std::size_t end = json.out.find('\n', at);
        ASSERT_NE(std::string::npos, end);
        const nlohmann::json record =
            nlohmann::json::parse(json.out.substr(at, end - at));
        at = end + 1;
        if (record.contains("value")) {
          ++good;
          expected += std::to_string(record["value"].get<int>()) + "\n";
        } else {
          ++bad;
          expected += "small.txt:" +
                      std::to_string(record["line_number"].get<int>()) +
                      ": error\n";
        }
      }
      EXPECT_GT(good, 1000);
      EXPECT_GT(bad, 1000);
      EXPECT_EQ(1, values.status);
      EXPECT_EQ(json.status, values.status);
      EXPECT_EQ(expected, values.out);
      ASSERT_GE(values.out.size(), 4u);
      EXPECT_EQ(root == std::string("--root=max") ? "-30\n" : "-31\n",
                values.out.substr(values.out.size() - 4));
      EXPECT_EQ(json.err, values.err);
    }
  }
}

// Plain trees of up to 6 levels, blanks, tabs and CRs between items,
// leaves of every length and both signs; every tenth a flat one of 1500
// leaves, whose lists come from an arena.
std::vector<std::string> plainTrees(unsigned seed, int count) {
  std::mt19937 random(seed);
  const auto pick = [&](unsigned upTo) {
    return std::uniform_int_distribution<unsigned>(0, upTo)(random);
  };
  const auto tree = [&](auto& self, int depth) -> std::string {
    static const char* const leaves[] = {"3",  "-5",         "0",   "-0",
                                         "17", "2147483647", "-9",  "0042",
                                         "-2147483647",      "123456789"};
    static const char* const blanks[] = {"", "", "", " ", "\t", "\r", " \t"};
    std::string out = "(";
    out += blanks[pick(6)];
    const unsigned children = pick(4);
    for (unsigned i = 0; i < children; ++i) {
      if (i != 0) out += ',';
      out += blanks[pick(6)];
      out += depth != 0 && pick(2) == 0 ? self(self, depth - 1)
                                        : std::string(leaves[pick(9)]);
      out += blanks[pick(6)];
    }
    return out + ")";
  };
  std::vector<std::string> trees;
  for (int i = 0; i < count; ++i) {
    if (i % 10 == 9) {
      std::string flat = "(" + std::to_string(i);
      for (int leaf = 1; leaf < 1500; ++leaf) {
        flat += "," + std::to_string(static_cast<int>(pick(2000)) - 1000);
      }
      trees.push_back(flat + ")");
    } else {
      trees.push_back(tree(tree, 6));
    }
  }
  return trees;
}

// A small plain tree is read in one pass that writes its tape as it checks
// it; one after an empty line takes the full reading, check first. Every
// output of every tree must be the same bytes either way: the same files
// under the same names, in two directories, one with an empty line before
// each tree.
TEST_F(batchSmallTrees, ReadInOnePassWriteWhatTheFullReadingWrites) {
  const std::vector<std::string> trees = plainTrees(26, 200);
  const std::filesystem::path once = directory / "once";
  const std::filesystem::path full = directory / "full";
  std::filesystem::create_directory(once);
  std::filesystem::create_directory(full);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < trees.size(); ++i) {
    names.push_back(std::to_string(i) + ".txt");
    std::ofstream(once / names.back(), std::ios::binary) << trees[i];
    std::ofstream(full / names.back(), std::ios::binary) << "\n" << trees[i];
  }
  const std::vector<std::vector<std::string>> options = {
      {"--json"},          {"--explain", "--names"}, {"--tree=3", "--search"},
      {"--dot=2"},         {"--trace", "--json"},    {"--json", "--root=min"},
      {"--json", "--jobs=8"}};
  for (const std::vector<std::string>& option : options) {
    SCOPED_TRACE(testing::Message() << option[0] << " "
                                    << (option.size() > 1 ? option[1] : ""));
    std::vector<std::string> args = option;
    args.insert(args.end(), names.begin(), names.end());
    const binaryRun read = runProgram(once, {args, std::nullopt, {}});
    const binaryRun reference = runProgram(full, {args, std::nullopt, {}});
    EXPECT_EQ(0, read.status);
    EXPECT_EQ(reference.status, read.status);
    EXPECT_EQ("", read.err);
    EXPECT_EQ(reference.err, read.err);
    EXPECT_GT(read.out.size(), 200 * trees.size());
    EXPECT_TRUE(reference.out == read.out);  // too long to print
  }
}

}  // namespace
