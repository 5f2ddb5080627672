// The large-stack runner: largeStackBytes and runOnLargeStack, declared in
// threads.h.
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <exception>

#include "threads/threads.h"
#include "tree/tree.h"

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVOK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TARVOK_ASAN 1
#endif

// The stack a level of nesting may take. Measured on chains nested maxDepth
// deep, through the deepest recursion of a run (reading, an exception
// unwound from the innermost group, teardown): 81 bytes a level with g++
// -O2, 209 with -O0, 465 with g++ and 481 with clang++ under
// AddressSanitizer at -O1. Two to three times that here, for other
// compilers and flags.
#if defined(TARVOK_ASAN)
constexpr std::size_t bytesPerLevel = 1024;
#elif defined(__OPTIMIZE__)
constexpr std::size_t bytesPerLevel = 256;
#else
constexpr std::size_t bytesPerLevel = 512;
#endif
// For what does not recurse: the output, the messages, an exception on its
// way out, a signal handler.
constexpr std::size_t baseBytes = std::size_t{1} << 20;

struct job {
  const std::function<void()>* work;
  std::exception_ptr failure;
};

void* perform(void* argument) {
  job& j = *static_cast<job*>(argument);
  try {
    (*j.work)();
  } catch (...) {
    j.failure = std::current_exception();
  }
  return nullptr;
}

// The bytes of stack below the caller's frame that its thread may still
// use: for the main thread, as far as the soft stack limit and the mapping
// below the stack allow (the kernel grows that stack on demand up to the
// limit it finds at the time), for any other thread to the end of the
// stack it was made with. 0 when the stack cannot be found.
std::size_t stackRoom() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  void* lowest = nullptr;
  std::size_t size = 0;
  const int found = pthread_attr_getstack(&attributes, &lowest, &size);
  pthread_attr_destroy(&attributes);
  if (found != 0) return 0;
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  const auto bottom = reinterpret_cast<std::uintptr_t>(lowest);
  return here > bottom ? here - bottom : 0;
}

// Runs the work on the calling thread, for when no thread can be had. On
// the main thread a stack short of largeStackBytes() is let grow by raising
// the soft stack limit as far as needed and the hard limit allows, and the
// limit is put back after the work.
void performHere(job& j) {
  // A little over, for the frames between here and the work's.
  constexpr std::size_t margin = std::size_t{64} << 10;
  const std::size_t room = stackRoom();
  rlimit before{};
  bool raised = false;
  if (room < largeStackBytes() + margin && getpid() == syscall(SYS_gettid) &&
      getrlimit(RLIMIT_STACK, &before) == 0 &&
      before.rlim_cur != RLIM_INFINITY) {
    rlimit grown = before;
    const rlim_t wanted = before.rlim_cur + (largeStackBytes() + margin - room);
    grown.rlim_cur = before.rlim_max == RLIM_INFINITY
                         ? wanted
                         : std::min<rlim_t>(wanted, before.rlim_max);
    raised = grown.rlim_cur > before.rlim_cur &&
             setrlimit(RLIMIT_STACK, &grown) == 0;
  }
  perform(&j);
  if (raised) setrlimit(RLIMIT_STACK, &before);
}

}  // namespace

std::size_t largeStackBytes() {
  return baseBytes + bytesPerLevel * static_cast<std::size_t>(maxDepth);
}

void runOnLargeStack(const std::function<void()>& work) {
  job j{&work, nullptr};
  pthread_attr_t attributes;
  pthread_t thread;
  int created = pthread_attr_init(&attributes);
  if (created == 0) {
    created = pthread_attr_setstacksize(&attributes, largeStackBytes());
    if (created == 0) {
      created = pthread_create(&thread, &attributes, perform, &j);
    }
    pthread_attr_destroy(&attributes);
  }
  if (created == 0) {
    pthread_join(thread, nullptr);
  } else {
    performHere(j);
  }
  if (j.failure) std::rethrow_exception(j.failure);
}
