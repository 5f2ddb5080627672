// Batches of trees whose records are too large to hold, on the real
// program: each is made again in its turn and written as it is made, the
// same bytes as the run of one tree with the keys that place it, in order
// among the others at every --jobs, and in the memory of the run of one
// tree rather than of its record. The suite's name starts with "batch", so
// that the ThreadSanitizer preset runs it.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/tree_helpers.h"

namespace {

class batchHugeRecords : public programTest {
 protected:
  void write(const std::string& file, const std::string& text) {
    std::ofstream(directory / file, std::ios::binary) << text;
  }
  // The run of one tree: `args` and "-", `tree` on standard input.
  std::string oneTree(std::vector<std::string> args, const std::string& tree) {
    args.push_back("-");
    const binaryRun run = start({args, tree, {}});
    EXPECT_EQ(0, run.status) << run.err;
    return run.out;
  }
};

// Every line of a JSON trace with the keys that place it.
std::string keyed(const std::string& lines, const std::string& file,
                  std::size_t lineNumber) {
  const std::string keys = "{\"file\": \"" + file +
                           "\", \"line_number\": " +
                           std::to_string(lineNumber) + ", ";
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = lines.find('\n', from)) != std::string::npos;
       from = at + 1) {
    out += keys + lines.substr(from + 1, at - from);  // past its "{"
  }
  return out;
}

TEST_F(batchHugeRecords, WriteTheBytesOfTheRunOfOneTree) {
  // Its trace takes 7 MB, its drawing 5: past what a batch holds.
  const std::string chain = nested(1500, "-5");
  write("chain.txt", chain + "\n");
  const std::string trace = oneTree({"--trace", "--json"}, chain);
  ASSERT_GT(trace.size(), std::size_t{6} << 20);
  const std::string header = "==> chain.txt:1 <==\n";
  struct Case {
    int line;
    std::vector<std::string> form;
    std::string out;
  };
  const Case cases[] = {
      {__LINE__, {"--trace", "--json"}, keyed(trace, "chain.txt", 1)},
      {__LINE__, {"--trace"}, header + oneTree({"--trace"}, chain)},
      {__LINE__, {"--tree"}, header + oneTree({"--tree"}, chain)},
  };
  for (const Case& c : cases) {
    for (const char* jobs : {"--jobs=1", "--jobs=4"}) {
      SCOPED_TRACE(testing::Message() << "line " << c.line << ", " << jobs);
      std::vector<std::string> args = c.form;
      args.insert(args.end(), {"--lines", jobs, "chain.txt"});
      const binaryRun run = start({args, std::nullopt, {}});
      EXPECT_EQ(0, run.status);
      EXPECT_EQ(c.out.size(), run.out.size());
      EXPECT_TRUE(c.out == run.out) << "standard output differs";
      EXPECT_EQ("", run.err);
    }
  }
}

// Deferred records among held ones, next to a failed tree, in one block
// and after the first block of 4096 trees: both streams in one, so that the
// message shows its place, the same at every --jobs.
TEST_F(batchHugeRecords, TakeTheirPlaceAmongTheOtherRecords) {
  const std::string chain = nested(1100, "4");
  const std::string other = nested(1099, "-8");
  std::vector<std::string> trees(4100, "(1,2)");
  trees.insert(trees.end(), {chain, "(3 5)", other, chain, "(6)"});
  trees.insert(trees.begin() + 100, other);
  std::string text;
  for (const std::string& tree : trees) text += tree + "\n";
  write("mixed.txt", text);
  std::string expected;
  std::map<std::string, std::string> traces;
  for (std::size_t i = 0; i < trees.size(); ++i) {
    const std::size_t line = i + 1;
    if (trees[i] == "(3 5)") {
      expected +=
          "mixed.txt:" + std::to_string(line) +
          ":4: error: expected ',' or ')' after the leaf 3, found '5'\n" +
          std::string(5 - std::to_string(line).size(), ' ') +
          std::to_string(line) + " | (3 5)\n"
          "      |    ^\n"
          "mixed.txt:" + std::to_string(line) +
          ":4: note: with --lenient, this text is read leniently and gives "
          "35\n"
          "{\"file\": \"mixed.txt\", \"line_number\": " + std::to_string(line) +
          ", \"error\": {\"message\": \"expected ',' or ')' after the leaf 3, "
          "found '5'\", \"line\": " + std::to_string(line) +
          ", \"column\": 4}}\n";
    } else {
      std::string& one = traces[trees[i]];
      if (one.empty()) one = oneTree({"--trace", "--json"}, trees[i]);
      expected += keyed(one, "mixed.txt", line);
    }
  }
  for (const char* jobs : {"--jobs=1", "--jobs=2", "--jobs=8"}) {
    SCOPED_TRACE(jobs);
    invocation how{{"--trace", "--json", "--lines", jobs, "mixed.txt"},
                   std::nullopt, {}};
    how.wrapper = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"};
    const binaryRun run = start(how);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(expected.size(), run.out.size());
    EXPECT_TRUE(expected == run.out) << "the merged streams differ";
  }
}

// Standard output that cannot be written: a deferred record is not made
// once it fails, and the messages and the status are those of any batch.
TEST_F(batchHugeRecords, StopAtAStandardOutputThatCannotBeWritten) {
  const std::string chain = nested(1500, "1");
  write("full.txt", chain + "\n(3 5)\n" + chain + "\n");
  for (const char* jobs : {"--jobs=1", "--jobs=4"}) {
    SCOPED_TRACE(jobs);
    const binaryRun run = start({{"--trace", "--json", "--lines", jobs,
                                  "full.txt"},
                                 std::nullopt,
                                 {},
                                 output::full});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(
        "full.txt:2:4: error: expected ',' or ')' after the leaf 3, found "
        "'5'\n"
        "    2 | (3 5)\n"
        "      |    ^\n"
        "full.txt:2:4: note: with --lenient, this text is read leniently and "
        "gives 35\n"
        "tarvok: cannot write to standard output\n",
        run.err);
  }
}

// A record of over 100 MB streams out in the memory of the run of one
// tree, not of its record: held whole, it would take more than 100 MB.
TEST_F(batchHugeRecords, TakeTheMemoryOfTheRunOfOneTree) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' own memory is what would be measured";
#else
  write("chain.txt", nested(6000, "3") + "\n");
  // The lines and bytes of standard output, and the peak resident memory
  // in KiB.
  struct measure {
    long lines = 0, bytes = 0, peak = 0;
  };
  auto measured = [&](std::vector<std::string> args) {
    invocation how{args, std::nullopt, {}};
    how.wrapper = {"/bin/sh", "-c",
                   "/usr/bin/time -f %M -o peak \"$0\" \"$@\" | wc -l -c"};
    const binaryRun run = start(how);
    EXPECT_EQ(0, run.status) << run.err;
    measure m;
    std::istringstream(run.out) >> m.lines >> m.bytes;
    std::istringstream(fileText(directory / "peak")) >> m.peak;
    return m;
  };
  const measure one = measured({"--trace", "--json", "chain.txt"});
  ASSERT_GT(one.bytes, 100000000);
  for (const char* jobs : {"--jobs=1", "--jobs=4"}) {
    SCOPED_TRACE(jobs);
    const measure batch =
        measured({"--trace", "--json", "--lines", jobs, "chain.txt"});
    // Each line, one an event, carries the keys: 39 bytes more.
    EXPECT_EQ(one.lines, batch.lines);
    EXPECT_EQ(one.bytes + 39 * one.lines, batch.bytes);
    EXPECT_GT(batch.peak, 0);
    EXPECT_LT(batch.peak, 60 * 1024);
    EXPECT_LT(batch.peak, one.peak + 16 * 1024);
  }
#endif
}

}  // namespace
