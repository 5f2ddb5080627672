// Runs the real program as a user would: a pipe or nothing on standard
// input, a data file in a fresh directory, standard output captured, closed
// or full, and the exit status.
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
#include <optional>
#include <string>
#include <vector>

#include "tree_helpers.h"

namespace {

enum class output { captured, closed, full };

struct invocation {
  std::vector<std::string> args;        // after the program name
  std::optional<std::string> input;     // through a pipe; none: closed
  std::optional<std::string> dataFile;  // tarvok_data.txt, if any
  output stdoutAs = output::captured;
};

struct finished {
  int status = -1;
  std::string out;
  std::string err;
};

std::string slurp(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

class cli : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarvok_cli_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    directory = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory); }

  finished start(const invocation& how) {
    const std::filesystem::path dataPath = directory / "tarvok_data.txt";
    if (std::filesystem::is_regular_file(dataPath)) {
      std::filesystem::remove(dataPath);
    }
    if (how.dataFile) {
      std::ofstream(dataPath, std::ios::binary) << *how.dataFile;
    }
    const std::filesystem::path outPath = directory / "stdout";
    const std::filesystem::path errPath = directory / "stderr";

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    std::vector<std::string> words{TARVOK_BINARY};
    words.insert(words.end(), how.args.begin(), how.args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
      // Only async-signal-safe calls from here to exec.
      signal(SIGPIPE, SIG_DFL);
      if (chdir(directory.c_str()) != 0) _exit(125);
      close(pipeEnds[1]);
      if (how.input) {
        dup2(pipeEnds[0], 0);
      } else {
        close(0);
      }
      close(pipeEnds[0]);
      if (how.stdoutAs == output::closed) {
        close(1);
      } else {
        const char* to =
            how.stdoutAs == output::full ? "/dev/full" : outPath.c_str();
        const int fd = open(to, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        close(fd);
      }
      const int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, 2);
      close(fd);
      execv(argv[0], argv.data());
      _exit(126);
    }
    close(pipeEnds[0]);
    if (how.input) {
      // The program may end without reading it all.
      signal(SIGPIPE, SIG_IGN);
      const char* p = how.input->data();
      std::size_t left = how.input->size();
      while (left > 0) {
        const ssize_t wrote = write(pipeEnds[1], p, left);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) break;
        p += wrote;
        left -= static_cast<std::size_t>(wrote);
      }
    }
    close(pipeEnds[1]);
    int status = 0;
    waitpid(child, &status, 0);
    finished done;
    done.status =
        WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (how.stdoutAs == output::captured) done.out = slurp(outPath);
    done.err = slurp(errPath);
    return done;
  }

  std::filesystem::path directory;
};

const std::string notFound = "File not found, or could not be opened.\n";
const std::string cannotWrite = "tarvok: cannot write to standard output\n";

TEST_F(cli, BehavesAsDocumented) {
  struct Case {
    int line;
    invocation how;
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      // The prompt's 21 bytes, then the value on the same line.
      {__LINE__,
       {{}, "((3,5),(2,9))\n", {}},
       0,
       "Please input a tree: 3\n",
       ""},
      {__LINE__, {{}, "(3, 5)\n", {}}, 0, "Please input a tree: 3\n", ""},
      {__LINE__, {{}, "5\n", {}}, 0, "Please input a tree: -2147483648\n", ""},
      {__LINE__,
       {{}, "", {}},
       1,
       "Please input a tree: ",
       "tarvok: no tree given on standard input\n"},
      {__LINE__,
       {{}, std::nullopt, {}},
       1,
       "Please input a tree: ",
       "tarvok: no tree given on standard input\n"},
      {__LINE__,
       {{}, "(2147483648)", {}},
       1,
       "Please input a tree: ",
       "tarvok: leaf 2147483648 is out of range: leaves run from "
       "-2147483647 to 2147483647\n"},
      {__LINE__, {{"-f"}, "(7)", "((3,5),\n(2,9))\n"}, 0, "3\n", ""},
      {__LINE__, {{"-f", "other.txt"}, {}, "(3\n5)"}, 0, "35\n", ""},
      {__LINE__, {{"-f"}, {}, {}}, 1, "", notFound},
      {__LINE__,
       {{"-f"}, {}, "\n"},
       1,
       "",
       "tarvok: tarvok_data.txt holds no tree\n"},
      {__LINE__, {{"-f"}, {}, nested(10000, "5")}, 0, "5\n", ""},
      {__LINE__,
       {{"-f"}, {}, nested(10001, "5")},
       1,
       "",
       "tarvok: groups nest deeper than 10000 levels, the most a tree may "
       "have\n"},
      {__LINE__,
       {{"-f"}, {}, "(5)" + std::string(10000000, '(')},
       0,
       "5\n",
       ""},
      {__LINE__, {{"-F"}, "(1)", "(2)"}, 2, "", unknownArgument("-F")},
      {__LINE__, {{""}, "(1)", "(2)"}, 2, "", unknownArgument("")},
      {__LINE__, {{"--help"}, std::nullopt, {}}, 0, usageText, ""},
      {__LINE__, {{"-f"}, {}, "(1,2)", output::full}, 1, "", cannotWrite},
      {__LINE__, {{"-f"}, {}, "(1,2)", output::closed}, 1, "", cannotWrite},
      {__LINE__, {{}, "(1,2)", {}, output::full}, 1, "", cannotWrite},
      {__LINE__, {{"-h"}, {}, {}, output::full}, 1, "", cannotWrite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const finished done = start(c.how);
    EXPECT_EQ(c.status, done.status);
    EXPECT_EQ(c.out, done.out);
    EXPECT_EQ(c.err, done.err);
  }
}

TEST_F(cli, StandardInputThatCannotBeRead) {
  // A directory on standard input: the first read fails with EISDIR, before
  // any byte of a word, as with a closed standard input.
  const pid_t child = fork();
  if (child == 0) {
    const int dir = open("/", O_RDONLY | O_DIRECTORY);
    dup2(dir, 0);
    const int sink = open("/dev/null", O_WRONLY);
    dup2(sink, 1);
    const int fd = open((directory / "stderr").c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    execl(TARVOK_BINARY, TARVOK_BINARY, static_cast<char*>(nullptr));
    _exit(126);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(1, WEXITSTATUS(status));
  EXPECT_EQ("tarvok: no tree given on standard input\n",
            slurp(directory / "stderr"));
}

TEST_F(cli, UnreadableDataFile) {
  std::filesystem::create_directory(directory / "tarvok_data.txt");
  const finished done = start({{"-f"}, {}, {}});
  EXPECT_EQ(1, done.status);
  EXPECT_EQ("", done.out);
  EXPECT_EQ(notFound, done.err);
}

}  // namespace
