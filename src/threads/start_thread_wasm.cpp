// startThread, declared in start_thread.h, in the WebAssembly build: there
// are no threads, so none is started, and the pool has no workers.
#include "threads/start_thread.h"

bool startThread(pthread_t&, void*, std::size_t, void* (*)(void*), void*) {
  return false;
}
