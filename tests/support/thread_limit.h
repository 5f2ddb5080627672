// Runs the real program short of threads: under `prlimit --nproc=N`, which
// counts every thread of the user it runs as, so as a user of the test's
// own that no other process has, from a copy of the program in a directory
// that user may enter, wherever the checkout lies.
#ifndef TARVOK_SUPPORT_THREAD_LIMIT_H_
#define TARVOK_SUPPORT_THREAD_LIMIT_H_

#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_binary.h"

// unusedUserId()
//
// A user id that no account has (no passwd entry) and no process runs as,
// with any of its real, effective, saved or file-system ids. The search
// starts from one derived from the test's process id, so that tests
// running at the same time pick different ones. 0 if none is found.
inline uid_t unusedUserId() {
  // Far above any id an account or a container's mapping is given.
  const uid_t first = 3000000000u + static_cast<uid_t>(getpid()) % 1000000u;
  for (uid_t candidate = first; candidate < first + 1000; ++candidate) {
    if (getpwuid(candidate) != nullptr) continue;
    bool taken = false;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream status(entry.path() / "status");
      std::string word;
      while (status >> word && word != "Uid:") {
      }
      for (int i = 0; i < 4 && status >> word; ++i) {
        taken = taken || word == std::to_string(candidate);
      }
      if (taken) break;
    }
    if (!taken) return candidate;
  }
  return 0;
}

// A way to run the program short of threads, made by threadLimited.
struct threadLimit {
  std::string program;                // the copy to run
  std::vector<std::string> wrapper;   // for invocation::wrapper
};

// threadLimited()
//
// Copies the program into `directory` as "tarvok", lets every user enter
// the directory and read and run what is in it, and returns the copy with
// a wrapper that runs it with at most `threads` threads of its user. As
// root, whom RLIMIT_NPROC does not bind, that user is unusedUserId(), with
// its group id alike and no supplementary groups; as another user, the
// caller, whose other threads then count. A data file or a FILE the program
// is to read must be readable by every user.
inline threadLimit threadLimited(const std::filesystem::path& directory,
                                 int threads) {
  namespace fs = std::filesystem;
  const fs::path copy = directory / "tarvok";
  fs::copy_file(TARVOK_BINARY, copy, fs::copy_options::overwrite_existing);
  fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  fs::permissions(directory, fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read |
                                 fs::perms::others_exec,
                  fs::perm_options::add);
  const std::string limit =
      "prlimit --nproc=" + std::to_string(threads) + " \"$0\" \"$@\"";
  std::string script = "exec " + limit;
  if (geteuid() == 0) {
    const uid_t user = unusedUserId();
    if (user == 0) ADD_FAILURE() << "no unused user id";
    const std::string id = std::to_string(user);
    script = "exec setpriv --reuid=" + id + " --regid=" + id +
             " --clear-groups " + limit;
  }
  return {copy.string(), {"/bin/sh", "-c", script}};
}

#endif  // TARVOK_SUPPORT_THREAD_LIMIT_H_
