#include "threads/threads.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <new>
#include <stdexcept>
#include <string>

#include "tree/tree.h"

namespace {

// An exception of the program's own kind, as the reader's nestingTooDeep
// is: a class derived from a standard one, with a message.
class tooDeep : public std::length_error {
 public:
  using std::length_error::length_error;
};

TEST(runOnLargeStack, RunsTheWorkOnAThreadWithTheStackItPromises) {
  const pthread_t caller = pthread_self();
  bool ran = false;
  runOnLargeStack([&] {
    ran = true;
    EXPECT_FALSE(pthread_equal(caller, pthread_self()));
    pthread_attr_t attributes;
    ASSERT_EQ(0, pthread_getattr_np(pthread_self(), &attributes));
    std::size_t size = 0;
    EXPECT_EQ(0, pthread_attr_getstacksize(&attributes, &size));
    pthread_attr_destroy(&attributes);
    EXPECT_LE(largeStackBytes(), size);
  });
  EXPECT_TRUE(ran);
  // Room for every level of the deepest tree, at a hundred bytes a level
  // at least.
  EXPECT_LE(static_cast<std::size_t>(maxDepth) * 100, largeStackBytes());
}

TEST(runOnLargeStack, RethrowsWhatLeavesTheWorkInTheCaller) {
  // The exception keeps its own type and message across the thread: the
  // driver reads on the large stack, and a text nested too deep must reach
  // it as what the reader threw.
  try {
    runOnLargeStack([] { throw tooDeep("too deep"); });
    ADD_FAILURE() << "no exception";
  } catch (const tooDeep& e) {
    EXPECT_EQ(std::string("too deep"), e.what());
  }
  EXPECT_THROW(runOnLargeStack([] { throw std::bad_alloc(); }), std::bad_alloc);
  EXPECT_THROW(runOnLargeStack([] { throw 7; }), int);
}

// The room below the caller's frame on its thread's stack.
std::size_t roomHere() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  void* lowest = nullptr;
  std::size_t size = 0;
  pthread_attr_getstack(&attributes, &lowest, &size);
  pthread_attr_destroy(&attributes);
  return static_cast<std::size_t>(static_cast<char*>(__builtin_frame_address(0)) -
                                  static_cast<char*>(lowest));
}

// In a child process where no thread can be had (RLIMIT_NPROC of 0, as a
// user other than root, whom it does not bind; any such user will do, as
// none is under a limit of 0), with a soft stack limit of `softStack`
// bytes: runs work through runOnLargeStack and exits with the first of
// these that fails, else 0: 1 the work did not run, 2 it ran on another
// thread, 3 its stack had less than largeStackBytes() of room, 4 the soft
// limit was not put back, 5 its exception was not rethrown, 9 the limits
// could not be set.
int refusedRun(rlim_t softStack) {
  const pid_t child = fork();
  if (child == 0) {
    rlimit stack{};
    getrlimit(RLIMIT_STACK, &stack);
    stack.rlim_cur = softStack;
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_STACK, &stack) != 0) _exit(9);
    if (setrlimit(RLIMIT_NPROC, &none) != 0) _exit(9);
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
         setresuid(65534, 65534, 65534) != 0)) {
      _exit(9);
    }
    const pthread_t caller = pthread_self();
    bool ran = false;
    bool here = false;
    std::size_t room = 0;
    runOnLargeStack([&] {
      ran = true;
      here = pthread_equal(caller, pthread_self()) != 0;
      room = roomHere();
    });
    rlimit after{};
    getrlimit(RLIMIT_STACK, &after);
    bool rethrown = false;
    try {
      runOnLargeStack([] { throw tooDeep("too deep"); });
    } catch (const tooDeep& e) {
      rethrown = std::string("too deep") == e.what();
    }
    _exit(!ran                         ? 1
          : !here                      ? 2
          : room < largeStackBytes()   ? 3
          : after.rlim_cur != softStack ? 4
          : !rethrown                  ? 5
                                       : 0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(runOnLargeStack, RunsTheWorkOnTheCallerWhenNoThreadCanBeHad) {
  rlimit stack{};
  ASSERT_EQ(0, getrlimit(RLIMIT_STACK, &stack));
  // A soft limit far below largeStackBytes(), which must be raised for the
  // work, and one above it, which needs nothing.
  for (const rlim_t soft : {rlim_t{256} << 10, rlim_t{64} << 20}) {
    if (stack.rlim_max != RLIM_INFINITY && stack.rlim_max < (rlim_t{64} << 20)) {
      GTEST_SKIP() << "the hard stack limit leaves no room to raise";
    }
    SCOPED_TRACE(testing::Message() << "soft stack limit " << soft);
    EXPECT_EQ(0, refusedRun(soft));
  }
}

}  // namespace
