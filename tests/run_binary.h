// Runs the real program, TARVOK_BINARY, as a user would: in a given
// directory, with bytes piped to its standard input, and its standard
// output, standard error and exit status captured.
#ifndef TARVOK_TESTS_RUN_BINARY_H_
#define TARVOK_TESTS_RUN_BINARY_H_

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct binaryRun {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

inline std::string fileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// runBinary()
//
// Runs the program with `args` (after its name) in `directory`, `input`
// written to its standard input through a pipe that is then closed.
// Standard output and standard error go through files in `directory`
// named "stdout" and "stderr". Returns a status of -1 if the program could
// not be started.
inline binaryRun runBinary(const std::filesystem::path& directory,
                           const std::vector<std::string>& args,
                           const std::string& input) {
  const std::filesystem::path outPath = directory / "stdout";
  const std::filesystem::path errPath = directory / "stderr";
  std::vector<std::string> words{TARVOK_BINARY};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};

  const pid_t child = fork();
  if (child == 0) {
    // Only async-signal-safe calls from here to exec.
    if (chdir(directory.c_str()) != 0) _exit(125);
    close(pipeEnds[1]);
    dup2(pipeEnds[0], 0);
    close(pipeEnds[0]);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    close(out);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, 2);
    close(err);
    execv(argv[0], argv.data());
    _exit(126);
  }
  close(pipeEnds[0]);
  // The program may end without reading all of its input.
  signal(SIGPIPE, SIG_IGN);
  const char* p = input.data();
  std::size_t left = input.size();
  while (left > 0) {
    const ssize_t wrote = write(pipeEnds[1], p, left);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    p += wrote;
    left -= static_cast<std::size_t>(wrote);
  }
  close(pipeEnds[1]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return {};
  binaryRun done;
  done.status =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  done.out = fileText(outPath);
  done.err = fileText(errPath);
  return done;
}

#endif  // TARVOK_TESTS_RUN_BINARY_H_
