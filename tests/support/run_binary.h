// Runs the real program, TARVOK_BINARY, as a user would: in a given
// directory, with bytes piped to its standard input or none, a data file,
// standard output captured, closed or full, and its standard error and exit
// status captured.
#ifndef TARVOK_SUPPORT_RUN_BINARY_H_
#define TARVOK_SUPPORT_RUN_BINARY_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How standard output is given to the program.
enum class output {
  captured,  // a file, read back into binaryRun::out
  closed,    // no descriptor 1 at all
  full       // /dev/full, where every write fails
};

// One run of the program.
struct invocation {
  std::vector<std::string> args;        // after the program name
  std::optional<std::string> input;     // through a pipe; none: closed
  std::optional<std::string> dataFile;  // written as tarvok_data.txt
  output stdoutAs = output::captured;
  // "NAME=VALUE" entries that replace or add to the test's environment,
  // such as "LC_ALL=C.UTF-8".
  std::vector<std::string> environment = {};
  // A command that runs the program, its path and `args` following, such
  // as {"/bin/sh", "-c", "ulimit -v 100000; exec \"$0\" \"$@\""}; none:
  // the program itself.
  std::vector<std::string> wrapper = {};
  // The program to run; none: TARVOK_BINARY.
  std::string program = {};
};

struct binaryRun {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

inline std::string fileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// runProgram()
//
// Runs the program as `how` says, in `directory`: writes `how.dataFile`, if
// any, to tarvok_data.txt there (leaving one already there otherwise),
// pipes `how.input` to its standard input and closes the pipe, or closes
// standard input, and captures standard error and, unless `how.stdoutAs`
// says otherwise, standard output, through files in `directory` named
// "stdout" and "stderr". Returns a status of -1 if the program could not be
// started.
inline binaryRun runProgram(const std::filesystem::path& directory,
                            const invocation& how) {
  if (how.dataFile) {
    std::ofstream(directory / "tarvok_data.txt", std::ios::binary)
        << *how.dataFile;
  }
  const std::filesystem::path outPath = directory / "stdout";
  const std::filesystem::path errPath = directory / "stderr";
  std::vector<std::string> words = how.wrapper;
  words.push_back(how.program.empty() ? TARVOK_BINARY : how.program);
  words.insert(words.end(), how.args.begin(), how.args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The environment, made before the fork: the child may only exec.
  std::vector<std::string> settings = how.environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view setting = *entry;
    const std::string_view name = setting.substr(0, setting.find('='));
    bool replaced = false;
    for (const std::string& given : how.environment) {
      replaced = replaced || given.compare(0, given.find('='), name) == 0;
    }
    if (!replaced) settings.emplace_back(setting);
  }
  std::vector<char*> envp;
  for (std::string& setting : settings) envp.push_back(setting.data());
  envp.push_back(nullptr);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};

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
      const int out = open(to, O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      close(out);
    }
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, 2);
    close(err);
    execve(argv[0], argv.data(), envp.data());
    _exit(126);
  }
  close(pipeEnds[0]);
  if (how.input) {
    // The program may end without reading all of its input.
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
  if (child < 0 || waitpid(child, &status, 0) != child) return {};
  binaryRun done;
  done.status =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (how.stdoutAs == output::captured) done.out = fileText(outPath);
  done.err = fileText(errPath);
  return done;
}

// runBinary()
//
// runProgram with `args` and `input` on standard input, and tarvok_data.txt
// left as it is.
inline binaryRun runBinary(const std::filesystem::path& directory,
                           const std::vector<std::string>& args,
                           const std::string& input) {
  return runProgram(directory, {args, input, std::nullopt});
}

// A test of the program in a fresh directory of its own, removed after it.
class programTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarvok_test_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    directory = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory); }

  // Runs the program here, with a fresh tarvok_data.txt or none (a
  // directory of that name stays).
  binaryRun start(const invocation& how) {
    const std::filesystem::path dataPath = directory / "tarvok_data.txt";
    if (std::filesystem::is_regular_file(dataPath)) {
      std::filesystem::remove(dataPath);
    }
    return runProgram(directory, how);
  }

  std::filesystem::path directory;
};

#endif  // TARVOK_SUPPORT_RUN_BINARY_H_
