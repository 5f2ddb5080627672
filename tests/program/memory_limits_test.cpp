// The real program under an address-space limit (`prlimit --as=N`): at
// every --jobs, and run after run, it writes what --jobs=1 writes under the
// same limit, both streams and the exit status, and where even --jobs=1
// runs out of memory, the same clean error. Threads short of memory give
// their work back; they never fail a tree that one thread reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

class memoryLimits : public programTest {
 protected:
  // Runs `args` under `prlimit --as=KIB KiB` at --jobs=1, then at --jobs=2
  // and --jobs=15 `runs` times each, and expects every run to match the
  // first. Returns the first run.
  binaryRun expectSameAtEveryJobs(std::size_t kib,
                                  const std::vector<std::string>& args,
                                  int runs) {
    auto under = [&](const char* jobs) {
      invocation how{{jobs}, std::nullopt, std::nullopt};
      how.args.insert(how.args.end(), args.begin(), args.end());
      how.wrapper = {"/usr/bin/prlimit", "--as=" + std::to_string(kib * 1024)};
      return start(how);
    };
    const binaryRun one = under("--jobs=1");
    // A clean run or a clean error: no signal, no usage error.
    EXPECT_TRUE(one.status == 0 || one.status == 1)
        << one.status << ": " << one.err.substr(0, 300);
    for (const char* jobs : {"--jobs=2", "--jobs=15"}) {
      for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(testing::Message() << jobs << ", run " << run);
        const binaryRun many = under(jobs);
        EXPECT_EQ(one.status, many.status);
        EXPECT_TRUE(one.out == many.out)
            << "standard output differs: " << many.out.size()
            << " bytes, not " << one.out.size();
        EXPECT_TRUE(one.err == many.err) << many.err.substr(0, 300);
      }
    }
    return one;
  }
};

// `count` trees of `least` to `most` pairs of leaves, one a line.
void writePairs(const std::filesystem::path& path, int count,
                std::uint32_t least, std::uint32_t most) {
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  std::ofstream lines(path);
  for (int tree = 0; tree < count; ++tree) {
    const std::uint32_t pairs = least + next(most - least + 1);
    lines << '(';
    for (std::uint32_t i = 0; i < pairs; ++i) {
      lines << (i == 0 ? "(" : ",(") << static_cast<int>(next(199)) - 99
            << ',' << static_cast<int>(next(199)) - 99 << ')';
    }
    lines << ")\n";
  }
}

TEST_F(memoryLimits, BatchesWriteWhatOneThreadWrites) {
  if (sanitized) GTEST_SKIP() << "a sanitizer's shadow memory takes no limit";
  // Small trees, many blocks of them; and trees just below the size that
  // is split, 15 of which at once take several times what one does.
  writePairs(directory / "small.txt", 2000, 50, 400);
  writePairs(directory / "large.txt", 40, 15000, 25000);
  struct Case {
    int line;
    const char* file;
    std::size_t kib;  // the limit: room for the batch on one thread
  };
  const Case cases[] = {
      // Too little for a worker beside its stack: the pool has none.
      {__LINE__, "small.txt", 50000},
      // Room for a few workers and their allocators.
      {__LINE__, "small.txt", 100000},
      // Room for every worker, not for 15 large trees at once.
      {__LINE__, "large.txt", 150000},
      {__LINE__, "large.txt", 200000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.file
                                    << ", prlimit --as=" << c.kib << " KiB");
    const binaryRun one = expectSameAtEveryJobs(c.kib, {"--lines", c.file}, 2);
    EXPECT_EQ(0, one.status) << one.err.substr(0, 300);
    EXPECT_EQ(std::string(), one.err.substr(0, 300));
  }
}

TEST_F(memoryLimits, OneSplitTreeWritesWhatOneThreadWrites) {
  if (sanitized) GTEST_SKIP() << "a sanitizer's shadow memory takes no limit";
  // A tree of 10 MB, far above the size that is split among the threads.
  const std::string make = std::string(TARVOK_GEN) + " random 10000000 3 > " +
                           (directory / "tree.txt").string() + " 2>/dev/null";
  ASSERT_EQ(0, std::system(make.c_str()));
  struct Case {
    std::size_t kib;
    int status;  // at --jobs=1; -1 where it depends on the build
  };
  // 100 MB holds no tree of 10 MB: the same clean error at every --jobs.
  // Just above what one thread needs (120 and 150 MB), a read on threads
  // that ran short left too little for a second read on one thread; 1.5 GB
  // leaves room to read on threads.
  for (const Case c : {Case{100000, 1}, Case{120000, -1}, Case{150000, -1},
                       Case{200000, 0}, Case{400000, 0}, Case{1500000, 0}}) {
    SCOPED_TRACE(testing::Message() << "prlimit --as=" << c.kib << " KiB");
    const binaryRun one = expectSameAtEveryJobs(c.kib, {"tree.txt"}, 2);
    if (c.status == -1) {
      EXPECT_EQ(one.status == 0 ? "" : "tarvok: out of memory\n", one.err);
      continue;
    }
    EXPECT_EQ(c.status, one.status);
    EXPECT_EQ(c.status == 0 ? "" : "tarvok: out of memory\n", one.err);
  }
}

TEST_F(memoryLimits, WholeFilesWriteWhatOneThreadWrites) {
  if (sanitized) GTEST_SKIP() << "a sanitizer's shadow memory takes no limit";
  // Two operands of 10 MB, each read whole: what the threads freed of the
  // first must be there for the second. Both were out of memory at
  // --jobs=15 under these limits, which --jobs=1 reads them in.
  const std::string make = std::string(TARVOK_GEN) + " random 10000000 3 > " +
                           (directory / "a.txt").string() + " 2>/dev/null";
  ASSERT_EQ(0, std::system(make.c_str()));
  std::filesystem::copy_file(directory / "a.txt", directory / "b.txt");
  for (const std::size_t kib : {150000, 200000}) {
    SCOPED_TRACE(testing::Message() << "prlimit --as=" << kib << " KiB");
    const binaryRun one = expectSameAtEveryJobs(kib, {"a.txt", "b.txt"}, 2);
    EXPECT_EQ(0, one.status);
    EXPECT_EQ("", one.err.substr(0, 300));
  }
}

TEST_F(memoryLimits, StartsOrSaysOutOfMemoryUnderATinyLimit) {
  if (sanitized) GTEST_SKIP() << "a sanitizer's shadow memory takes no limit";
  // Around the size where the allocator's own start-up no longer fits
  // (jemalloc's, about 16 MB; the dynamic loader needs about 7): a run
  // writes what it writes without a limit, or says it is out of memory
  // and exits 1, with nothing but the unlimited run's first bytes on
  // standard output. Never a signal: jemalloc used to segfault in its
  // first allocation (12 to 15.5 MB) and abort in static initializers and
  // in main before run (10 to 11 and 15.5 MB).
  struct Form {
    const char* name;
    invocation how;
  };
  const Form forms[] = {
      {"the prompt", {{}, "((3,12,8),(2,4,6))\n", std::nullopt}},
      {"a file", {{"tarvok_data.txt"}, std::nullopt, "((3,12,8),(2,4,6))\n"}},
      {"--json --jobs=15",
       {{"--json", "--jobs=15", "tarvok_data.txt"},
        std::nullopt,
        "((3,12,8),(2,4,6))\n"}},
  };
  int outOfMemory = 0, written = 0;
  for (const Form& form : forms) {
    const binaryRun free = start(form.how);
    ASSERT_EQ(0, free.status) << form.name << ": " << free.err;
    for (const std::size_t kib :
         {10000, 11000, 12000, 13000, 14000, 15000, 15500, 15700, 16000,
          17000, 18000, 20000, 24000}) {
      SCOPED_TRACE(testing::Message() << form.name << ", prlimit --as=" << kib
                                      << " KiB");
      invocation how = form.how;
      how.wrapper = {"/usr/bin/prlimit", "--as=" + std::to_string(kib * 1024)};
      const binaryRun run = start(how);
      if (run.status == 0) {
        ++written;
        EXPECT_EQ(free.out, run.out);
        EXPECT_EQ(free.err, run.err);
        continue;
      }
      ++outOfMemory;
      EXPECT_EQ(1, run.status) << run.err.substr(0, 300);
      EXPECT_EQ("tarvok: out of memory\n", run.err);
      EXPECT_EQ(free.out.substr(0, run.out.size()), run.out);
    }
  }
  // 24 MB is room enough for every form.
  EXPECT_GE(written, 3);
#ifdef TARVOK_BINARY_USES_JEMALLOC
  // jemalloc's start needs more than 10 MB, in every form.
  EXPECT_GE(outOfMemory, 3);
#endif
}

}  // namespace
