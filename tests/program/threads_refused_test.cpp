// The real program with no thread to be had beside the one it starts on
// (`prlimit --nproc=1` as a user of the test's own): every form runs on
// that thread and writes what it writes otherwise, a tree at the depth
// limit included, and so with a soft stack limit far below what the
// deepest tree needs. The suite's name starts with "threads", so that the
// ThreadSanitizer preset runs it.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/thread_limit.h"
#include "support/tree_helpers.h"
#include "tree/tree.h"

namespace {

using threadsRefused = programTest;

TEST_F(threadsRefused, EveryFormWritesWhatItWritesWithThreads) {
  // A text above the size that is read on the pool's threads.
  std::string large = "(";
  for (int i = 0; i < 40000; ++i) {
    large += "(" + std::to_string(i * 7919 % 1000) + "," +
             std::to_string(i * 31 % 997) + "),";
  }
  large += ")";
  const std::string deep = nested(maxDepth, "7");
  const std::string tooDeep = nested(maxDepth + 1, "7");
  std::ofstream(directory / "tree.txt") << "((3,5),(2,9))\n";
  std::ofstream(directory / "large.txt") << large << '\n';
  std::ofstream(directory / "deep.txt") << deep << '\n';
  std::ofstream(directory / "too_deep.txt") << tooDeep << '\n';
  std::ofstream(directory / "lines.txt")
      << "((3,5),(2,9))\n(1,(4,-2))\n" << deep << "\n(3 5)\n";
  struct Case {
    int line;
    std::vector<std::string> args;
    std::optional<std::string> input;
    std::optional<std::string> dataFile;
  };
  const Case cases[] = {
      {__LINE__, {}, "((3,5),(2,9))\n", std::nullopt},
      {__LINE__, {"--explain"}, deep + "\n", std::nullopt},
      {__LINE__, {"-f"}, std::nullopt, "((3,5),(2,9))"},
      {__LINE__, {"-f", "--json"}, std::nullopt, deep},
      {__LINE__, {"tree.txt"}, std::nullopt, std::nullopt},
      {__LINE__, {"--tree", "deep.txt"}, std::nullopt, std::nullopt},
      {__LINE__, {"too_deep.txt"}, std::nullopt, std::nullopt},
      {__LINE__, {"missing.txt"}, std::nullopt, std::nullopt},
      {__LINE__, {"tree.txt", "deep.txt", "large.txt"}, std::nullopt,
       std::nullopt},
      {__LINE__, {"--lines", "--json", "-"}, "(1,2)\n" + deep + "\n(3,\n",
       std::nullopt},
      {__LINE__, {"--lines", "lines.txt"}, std::nullopt, std::nullopt},
      {__LINE__, {"--jobs=4", "large.txt"}, std::nullopt, std::nullopt},
      {__LINE__, {"--jobs=4", "--explain", "-"}, large, std::nullopt},
      {__LINE__, {"--jobs=4", "--lines", "lines.txt"}, std::nullopt,
       std::nullopt},
  };
  const threadLimit one = threadLimited(directory, 1);
  for (const Case& c : cases) {
    // A soft stack limit of 256 KiB holds the shallow trees, not the deep
    // one, which must then be given room by raising it.
    for (const char* stack : {"", "ulimit -S -s 256; "}) {
      SCOPED_TRACE(testing::Message() << "line " << c.line << ", " << stack);
      invocation how{c.args, c.input, c.dataFile};
      how.wrapper = {"/bin/sh", "-c", std::string(stack) + "exec \"$0\" \"$@\""};
      const binaryRun plain = start(how);
      ASSERT_NE(-1, plain.status);
      ASSERT_GT(2, plain.status) << plain.err;
      how.wrapper = one.wrapper;
      how.wrapper.back().insert(0, stack);
      how.program = one.program;
#if defined(__SANITIZE_ADDRESS__)
      // LeakSanitizer's check at exit needs a thread of its own.
      how.environment = {"ASAN_OPTIONS=detect_leaks=0"};
#endif
      const binaryRun limited = start(how);
      EXPECT_EQ(plain.status, limited.status);
      EXPECT_TRUE(plain.out == limited.out)
          << "standard output differs: " << limited.out.substr(0, 200);
      EXPECT_TRUE(plain.err == limited.err) << limited.err.substr(0, 500);
    }
  }
}

}  // namespace
