// Starting a worker of the pool on a stack the pool mapped: the one place
// where the threads differ between systems. The native build starts a
// POSIX thread (start_thread.cpp); the WebAssembly build has no threads
// and starts none (start_thread_wasm.cpp), and the pool runs every task on
// the thread that waits for it.
#ifndef TARVOK_THREADS_START_THREAD_H_
#define TARVOK_THREADS_START_THREAD_H_

#include <pthread.h>

#include <cstddef>

// startThread()
//
// Starts `entry(argument)` on a new thread whose stack is the `size` bytes
// at `stack`, into `thread`. False, and no thread, when one cannot be had.
bool startThread(pthread_t& thread, void* stack, std::size_t size,
                 void* (*entry)(void*), void* argument);

#endif  // TARVOK_THREADS_START_THREAD_H_
