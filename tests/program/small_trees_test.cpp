// Batches of small trees whose value alone is asked for, on the real
// program: good and bad lines mixed, each line's record and message the
// same as the full reading gives them, which the --json records show, for
// either player at the root and on one thread or eight. The suite's name
// starts with "batch", so that the ThreadSanitizer preset runs it.
#include <gtest/gtest.h>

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

}  // namespace
