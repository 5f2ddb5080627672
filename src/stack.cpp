#include "stack.h"

#include <pthread.h>

#include <exception>
#include <new>

#include "tarvok.h"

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

}  // namespace

std::size_t largeStackBytes() {
  return baseBytes + bytesPerLevel * static_cast<std::size_t>(maxDepth);
}

void runOnLargeStack(const std::function<void()>& work) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) throw std::bad_alloc();
  const int sized = pthread_attr_setstacksize(&attributes, largeStackBytes());
  job j{&work, nullptr};
  pthread_t thread;
  const int created =
      sized == 0 ? pthread_create(&thread, &attributes, perform, &j) : sized;
  pthread_attr_destroy(&attributes);
  if (created != 0) throw std::bad_alloc();
  pthread_join(thread, nullptr);
  if (j.failure) std::rethrow_exception(j.failure);
}
