// startThread, declared in start_thread.h: a POSIX thread on the given
// stack.
#include "threads/start_thread.h"

bool startThread(pthread_t& thread, void* stack, std::size_t size,
                 void* (*entry)(void*), void* argument) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  const bool made = pthread_attr_setstack(&attributes, stack, size) == 0 &&
                    pthread_create(&thread, &attributes, entry, argument) == 0;
  pthread_attr_destroy(&attributes);
  return made;
}
