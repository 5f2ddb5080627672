// Runs the real program with its environment changed around it rather than
// its text: a limit on its address space or its stack, set by the shell
// that starts it, a huge sparse data file, a standard input that the shell
// goes on reading after it, a standard output whose reader has gone.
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
#include <string>
#include <utility>
#include <vector>

#include "support/tree_helpers.h"
#include "tree/tree.h"

namespace {

// Standard input through a pipe: `head`, then `block` `repeat` times, so
// that a huge input needs no huge string.
struct piped {
  piped(std::string head = "", std::string block = "", std::size_t repeat = 0)
      : head(std::move(head)), block(std::move(block)), repeat(repeat) {}
  std::string head;
  std::string block;
  std::size_t repeat;
};

struct finished {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

std::string slurp(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

const std::string outOfMemory = "tarvok: out of memory\n";
const std::string tooDeep =
    "tarvok: groups nest deeper than 10000 levels, the most a tree may have\n";
const char* const prompt = "Please input a tree: ";

class environment : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarvok_environment_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    directory = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory); }

  // Writes the data file, tarvok_data.txt.
  void writeDataFile(const std::string& contents) {
    std::ofstream(directory / "tarvok_data.txt", std::ios::binary) << contents;
  }

  // A data file of `size` bytes that holds `head` at its start and `tail`
  // at its end, with a hole between them: it takes no room on the disk.
  void writeSparseDataFile(const std::string& head, off_t size,
                           const std::string& tail) {
    const std::string path = (directory / "tarvok_data.txt").string();
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_LE(0, fd);
    ASSERT_EQ(static_cast<ssize_t>(head.size()),
              pwrite(fd, head.data(), head.size(), 0));
    ASSERT_EQ(0, ftruncate(fd, size - static_cast<off_t>(tail.size())));
    ASSERT_EQ(static_cast<ssize_t>(tail.size()),
              pwrite(fd, tail.data(), tail.size(),
                     size - static_cast<off_t>(tail.size())));
    close(fd);
  }

  // Runs `sh -c script`, with $0 the program and $@ `args`, in the
  // directory; standard input from `input`, standard output to a file or,
  // with `brokenPipe`, to a pipe whose reader has gone.
  finished shell(const std::string& script,
                 const std::vector<std::string>& args, const piped& input,
                 bool brokenPipe = false) {
    int ends[2];
    if (pipe(ends) != 0) return {};
    const std::string outPath = (directory / "stdout").string();
    const std::string errPath = (directory / "stderr").string();
    std::vector<std::string> words{"sh", "-c", script, TARVOK_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      signal(SIGPIPE, SIG_DFL);
      if (chdir(directory.c_str()) != 0) _exit(125);
      dup2(ends[0], 0);
      close(ends[0]);
      close(ends[1]);
      int out[2] = {-1, -1};
      if (brokenPipe) {
        if (pipe(out) != 0) _exit(125);
        close(out[0]);
      } else {
        out[1] = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      }
      dup2(out[1], 1);
      close(out[1]);
      const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(err, 2);
      close(err);
      execv("/bin/sh", argv.data());
      _exit(126);
    }
    close(ends[0]);
    // The program may stop reading early.
    signal(SIGPIPE, SIG_IGN);
    bool open = send(ends[1], input.head);
    for (std::size_t i = 0; open && i < input.repeat; ++i) {
      open = send(ends[1], input.block);
    }
    close(ends[1]);
    int status = 0;
    waitpid(child, &status, 0);
    finished done;
    done.status =
        WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (!brokenPipe) done.out = slurp(outPath);
    done.err = slurp(errPath);
    return done;
  }

  std::filesystem::path directory;

 private:
  // False once the reader has gone.
  static bool send(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      const ssize_t wrote = write(fd, p, left);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return false;
      p += wrote;
      left -= static_cast<std::size_t>(wrote);
    }
    return true;
  }
};

TEST_F(environment, RunsOutOfMemoryCleanlyUnderAnAddressSpaceLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space at "
                  "start, so no address-space limit leaves it room to run";
#else
  // Chains at the depth limit side by side: 24 bytes of tree a byte of
  // text, so a tree far larger than its text.
  auto chains = [](int count) {
    std::string text = "(";
    const std::string chain = nested(maxDepth - 1, "1");
    for (int i = 0; i < count; ++i) text += chain + ",";
    return text + ")";
  };
  // Room for the program, its stack and a small tree, not for what the
  // rows below need.
  const std::string limited = "ulimit -v 100000; exec \"$0\" \"$@\"";
  const std::string deepTrees = chains(250);  // 5 MB of text, 2.5 million
                                              // positions
  struct Case {
    int line;
    std::vector<std::string> args;
    piped input;
    std::string dataFile;
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      // The limit leaves room for a run.
      {__LINE__, {}, {"(1,2)\n"}, "", 0, std::string(prompt) + "2\n", ""},
      {__LINE__, {"-f"}, {}, "(1,2)", 0, "2\n", ""},
      // A word larger than the limit.
      {__LINE__,
       {},
       {"(", std::string(1 << 20, '7'), 128},
       "",
       1,
       prompt,
       outOfMemory},
      // A word that fits, and a tree from it that does not.
      {__LINE__, {}, {deepTrees}, "", 1, prompt, outOfMemory},
      {__LINE__, {"-f"}, {}, deepTrees, 1, "", outOfMemory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    writeDataFile(c.dataFile);
    const finished done = shell(limited, c.args, c.input);
    EXPECT_EQ(c.status, done.status);
    EXPECT_EQ(c.out, done.out);
    EXPECT_EQ(c.err, done.err);
  }

  // A data file far larger than the limit: mapping it whole is refused.
  writeSparseDataFile("(", off_t{1} << 30, "5)");
  finished done = shell(limited, {"-f"}, {});
  EXPECT_EQ(1, done.status);
  EXPECT_EQ("", done.out);
  EXPECT_EQ(outOfMemory, done.err);

  // One that starts with a hole costs only its tail, whatever its size. The
  // hole's first zero byte is the one dropped, so the tree is the root's
  // one child, as after a leading blank.
  writeSparseDataFile("", off_t{3} << 30, "((3,5),(2,9))");
  done = shell(limited, {"-f"}, {});
  EXPECT_EQ(0, done.status);
  EXPECT_EQ("5\n", done.out);
  EXPECT_EQ("", done.err);
  writeSparseDataFile("", off_t{3} << 30, "");
  done = shell(limited, {"-f"}, {});
  EXPECT_EQ(0, done.status);
  EXPECT_EQ("-2147483648\n", done.out);  // nothing but zero bytes
  EXPECT_EQ("", done.err);
#endif
}

TEST_F(environment, HoldsTheDepthLimitOnAnyStack) {
  struct Case {
    int line;
    std::string inside;  // of a chain nested `depth` deep
    int depth;
    int status;
    std::string result;  // on standard output after any prompt
    std::string err;
  };
  const Case cases[] = {
      {__LINE__, "5", maxDepth, 0, "5\n", ""},
      {__LINE__, "5", maxDepth + 1, 1, "", tooDeep},
      // Unwound from the innermost group through every level.
      {__LINE__, "2147483648", maxDepth, 1, "",
       "tarvok: leaf 2147483648 is out of range: leaves run from "
       "-2147483647 to 2147483647\n"},
  };
  for (const char* stack : {"256", "1024"}) {
    const std::string limited =
        std::string("ulimit -s ") + stack + "; exec \"$0\" \"$@\"";
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << "line " << c.line << ", ulimit -s " << stack);
      const std::string text = nested(c.depth, c.inside);
      writeDataFile(text);
      finished done = shell(limited, {"-f"}, {});
      EXPECT_EQ(c.status, done.status);
      EXPECT_EQ(c.result, done.out);
      EXPECT_EQ(c.err, done.err);
      done = shell(limited, {}, {text});
      EXPECT_EQ(c.status, done.status);
      EXPECT_EQ(prompt + c.result, done.out);
      EXPECT_EQ(c.err, done.err);
    }
  }
}

TEST_F(environment, LeavesWhatFollowsTheWordForTheNextReader) {
  // Standard input is a file that the shell reads on after the program,
  // as `{ tarvok; cat; } < file` does.
  std::string longWord = "(";
  for (int i = 0; i < 1 << 20; ++i) longWord += "1,";
  longWord += "2)";
  struct Case {
    int line;
    std::string input;
    std::string out;  // the program's, then cat's
  };
  const Case cases[] = {
      {__LINE__, "(1,2) rest\n", std::string(prompt) + "2\n rest\n"},
      {__LINE__, " \n\t(3,5)\n(7)\n", std::string(prompt) + "5\n\n(7)\n"},
      {__LINE__, "(4)", std::string(prompt) + "4\n"},
      // Longer than any buffer or block the word is read in.
      {__LINE__, longWord + "\tnext\n", std::string(prompt) + "2\n\tnext\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    writeDataFile(c.input);
    const finished shared = shell("exec <tarvok_data.txt; \"$0\"; cat", {}, {});
    EXPECT_EQ(0, shared.status);
    EXPECT_EQ(c.out, shared.out);
    EXPECT_EQ("", shared.err);
  }
}

TEST_F(environment, EndsBySigpipeWhenTheReaderOfItsOutputHasGone) {
  // The convention of filters: the signal ends it, with no message.
  writeDataFile("(1,2)");
  const finished done = shell("exec \"$0\" \"$@\"", {"-f"}, {}, true);
  EXPECT_EQ(128 + SIGPIPE, done.status);
  EXPECT_EQ("", done.err);
}

}  // namespace
