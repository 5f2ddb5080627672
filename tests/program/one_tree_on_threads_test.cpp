// The real program on one large tree at every --jobs: the same bytes on
// both streams, and the same exit status, as on one thread, in every
// output, for every benchmark shape at 1 MB, for texts that are rejected,
// and with threads refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/tree_helpers.h"
#include "tree/tree.h"

namespace {

class parallelProgram : public programTest {
 protected:
  // Writes tarvok_gen's SHAPE at `bytes` to tarvok_data.txt here.
  void generate(const std::string& shape, std::size_t bytes) {
    const std::string command =
        std::string(TARVOK_GEN) + " " + shape + " " + std::to_string(bytes) +
        " > '" + (directory / "tarvok_data.txt").string() + "' 2>/dev/null";
    ASSERT_EQ(0, std::system(command.c_str()));
  }

  // Runs `args` (with -f last) at --jobs=1 and at each of 2, 3 and 8 and
  // with no --jobs, and expects the same of each.
  void expectSameAtEveryJobs(std::vector<std::string> args) {
    std::vector<std::string> one = {"--jobs=1"};
    one.insert(one.end(), args.begin(), args.end());
    const binaryRun expected = runProgram(directory, {one, std::nullopt, {}});
    ASSERT_NE(-1, expected.status);
    for (const char* jobs : {"--jobs=2", "--jobs=3", "--jobs=8", ""}) {
      std::vector<std::string> many;
      if (*jobs != '\0') many.push_back(jobs);
      many.insert(many.end(), args.begin(), args.end());
      SCOPED_TRACE(testing::Message() << (*jobs ? jobs : "default jobs") << " "
                                      << testing::PrintToString(args));
      const binaryRun got = runProgram(directory, {many, std::nullopt, {}});
      EXPECT_EQ(expected.status, got.status);
      EXPECT_TRUE(expected.out == got.out) << "standard output differs";
      EXPECT_EQ(expected.err, got.err);
    }
  }
};

TEST_F(parallelProgram, EveryShapeWritesTheSameInEveryOutput) {
  for (const char* shape : {"flat", "balanced", "fanout2", "fanout8", "random",
                            "widedeep", "chains"}) {
    SCOPED_TRACE(shape);
    generate(shape, 1000000);
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"-f"},
                                               {"--json", "-f"},
                                               {"--explain", "-f"},
                                               {"--tree=3", "-f"},
                                               {"--dot=3", "-f"},
                                               {"--root=min", "--json", "-f"},
                                               {"--trace=2", "-f"},
                                               {"--trace=2", "--json", "-f"},
                                               {"tarvok_data.txt"}}) {
      expectSameAtEveryJobs(args);
    }
  }
}

// A rejected text gives the same message at every --jobs: the first
// problem in the text, a leaf out of range only if the shape is sound.
TEST_F(parallelProgram, RejectedTextsGiveTheSameMessage) {
  std::string leaves;
  while (leaves.size() < 600000) leaves += "(1,-2,(3,4)),";
  const std::vector<std::string> texts = {
      "(" + leaves + "99999999999," + leaves + "5)\n",
      "(" + leaves + nested(maxDepth, "1") + "," + leaves + "5)\n",
      "(" + leaves + "2147483648," + leaves + nested(maxDepth, "1") + ")\n",
      "(" + leaves + "(" + leaves + "\n",
  };
  for (const std::string& text : texts) {
    std::FILE* file = std::fopen((directory / "tarvok_data.txt").c_str(), "wb");
    ASSERT_NE(nullptr, file);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    expectSameAtEveryJobs({"-f"});
    expectSameAtEveryJobs({"--json", "-f"});
  }
}

// Under an address-space limit, with room for few workers' stacks or none,
// a large tree is read on the threads there are, with the same result.
TEST_F(parallelProgram, WritesTheSameUnderAnAddressSpaceLimit) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve terabytes of address space at "
                  "start, so no address-space limit leaves them room to run";
#else
  generate("balanced", 1000000);
  const binaryRun plain = runProgram(directory, {{"--jobs=1", "-f"}, {}, {}});
  ASSERT_EQ(0, plain.status);
  for (const char* limit : {"60000", "120000", "400000"}) {
    SCOPED_TRACE(limit);
    invocation how{{"-f"}, std::nullopt, {}};
    how.wrapper = {"/bin/sh", "-c",
                   std::string("ulimit -v ") + limit + "; exec \"$0\" \"$@\""};
    const binaryRun limited = runProgram(directory, how);
    EXPECT_EQ(plain.status, limited.status) << limited.err;
    EXPECT_EQ(plain.out, limited.out);
  }
#endif
}

}  // namespace
