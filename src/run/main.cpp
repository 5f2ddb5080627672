#include <sys/resource.h>  // defines __GLIBC__ on glibc
#if defined(__GLIBC__) && !defined(TARVOK_JEMALLOC)
#include <malloc.h>
#endif

#include <unistd.h>

#include <iostream>
#include <istream>
#include <new>
#include <string>
#include <vector>

#include "run/input_sources.h"
#include "run/run.h"

#ifdef TARVOK_JEMALLOC
// jemalloc reads its options from this symbol when it starts. Huge pages
// are left to the system's setting: the reader asks for them on its own
// large blocks, where the tree lives, and the heap's many small ones would
// only take more memory in them.
extern "C" {
const char* malloc_conf = "thp:default";
}

namespace {

// jemalloc keeps the address space of the memory it frees, for the arena
// that freed it (its "retain" option): under an address-space limit, what
// the threads of a run freed is then lost to the thread that goes on
// alone (measured: a tree of 10 MB under ulimit -v 200000 that --jobs=1
// reads, out of memory at --jobs=15). Under such a limit it gives it back;
// without one it keeps it, which is faster.
//
// Under a limit it also keeps no thread caches ("tcache"): when a thread's
// cache cannot be had, jemalloc leaves it half made and its next malloc
// follows a null pointer (measured: every run under prlimit --as between
// 12 and 15.5 MB segfaulted in the first allocation, before main). Without
// them, an allocation that fails returns null, and operator new calls the
// new handler (see beforeMain).
//
// And it keeps one arena, which gives what it frees back to the system at
// once (decay times of 0): what the workers of a run freed is then the
// thread's that goes on alone (measured: two operands of 10 MB under
// prlimit --as=150 and 200 MB, which --jobs=1 reads, each out of memory
// at --jobs=15; with the arenas alone, at 150 MB). The build without
// jemalloc keeps to two arenas under a limit for the same reason.
//
// Chosen before anything allocates: the executable's preinit functions
// run before every other initializer, the shared libraries' included.
void chooseAllocatorOptions(int, char**, char**) {
  rlimit space{};
  if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
    malloc_conf =
        "thp:default,retain:false,tcache:false,narenas:1,dirty_decay_ms:0,"
        "muzzy_decay_ms:0";
  }
}

[[gnu::section(".preinit_array"), gnu::used]] void (*const preinit)(
    int, char**, char**) = chooseAllocatorOptions;

}  // namespace
#endif

namespace {

// An allocation that fails before run, in a static initializer or in main,
// has no one to catch its std::bad_alloc: the runtime would abort. Until
// main calls run, the new handler says what run says of memory that runs
// out, with its exit status, and ends the process; main takes it away just
// before, so that run's own handling applies from then on.
void outOfMemoryBeforeMain() {
  static constexpr char message[] = "tarvok: out of memory\n";
  [[maybe_unused]] const auto written =
      write(STDERR_FILENO, message, sizeof message - 1);
  _exit(1);
}

void beforeMain(int, char**, char**) {
  std::set_new_handler(outOfMemoryBeforeMain);
}

[[gnu::section(".preinit_array"), gnu::used]] void (*const handleEarly)(
    int, char**, char**) = beforeMain;

}  // namespace

#if defined(__GLIBC__) && !defined(TARVOK_JEMALLOC)
// glibc's malloc gives each thread that allocates an arena of its own, up
// to eight a core, and reserves 64 MiB of address space for each: under an
// address-space limit (ulimit -v) the arenas of a run on many threads take
// what the trees need, and a tree that a run on one thread reads fails
// (measured: 2,000 small trees under ulimit -v 100000, 15 threads). Under
// such a limit the run keeps to two arenas, the ones a run of --jobs=1
// uses: the main thread's, and that of the thread that runs the work
// (runOnLargeStack); the workers share them. Without a limit, the default.
void limitArenas() {
  rlimit space{};
  if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
    mallopt(M_ARENA_MAX, 2);
  }
}
#else
void limitArenas() {}
#endif

int main(int argc, char** argv) {
  limitArenas();
  // Nothing in the process uses C stdio: unsynchronized, std::cout writes
  // through a buffer of its own rather than a call into stdio a piece.
  std::ios::sync_with_stdio(false);
  // The process ends as soon as run returns: leave the tree to the system.
  skipTreeTeardown();
  // Standard input through a buffer that readWord and readWholeInput can
  // see past, to the descriptor: they read it in large blocks and leave
  // its offset just after what they take.
  descriptorInput standardInput(0);
  std::istream in(&standardInput);
  const std::vector<std::string> args(argv, argv + argc);
  std::set_new_handler(nullptr);
  return run(args, in, std::cout, std::cerr);
}
