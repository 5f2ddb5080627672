// The threads of a run: one pool of workers, each on a stack sized for the
// deepest tree (stack.h), that every part of a run which works in parallel
// shares, so that work started from inside a task never multiplies the
// threads.
#ifndef TARVOK_POOL_H_
#define TARVOK_POOL_H_

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// availableCores()
//
// The cores this process may run on (sched_getaffinity), at least 1.
unsigned availableCores();

class taskGroup;

// workerPool
//
// Up to `workers` threads that run the tasks of task groups. Threads that
// cannot be had (a process limit, an address-space limit refusing a stack,
// or one that would leave less than 64 MiB of address space beside the
// new stack) are done without: the pool may have fewer workers than asked, none
// included, and every task still runs, on a waiting caller if on no worker.
// The destructor waits for the workers to finish the tasks they hold.
// Thread-safe.
class workerPool {
 public:
  explicit workerPool(unsigned workers);
  ~workerPool();
  workerPool(const workerPool&) = delete;
  workerPool& operator=(const workerPool&) = delete;

  // The workers the pool has.
  unsigned workers() const { return static_cast<unsigned>(threads_.size()); }

 private:
  friend class taskGroup;
  struct groupState;

  // Tells the workers that `group` has a task waiting.
  void offer(const std::shared_ptr<groupState>& group);
  static void* work(void* pool);

  std::mutex mutex_;
  std::condition_variable wake_;
  // One entry for each task added and not yet taken.
  std::deque<std::shared_ptr<groupState>> offers_;
  bool stopping_ = false;
  std::vector<pthread_t> threads_;
};

// taskGroup
//
// Tasks run on a pool's workers and waited for together. run() queues a
// task; wait() runs queued tasks of this group on the calling thread until
// none is left, then waits for those the workers took. wait() runs only
// this group's tasks, so that a task waiting on tasks of its own never
// finds an unrelated one on its stack. The first exception that leaves a
// task is rethrown by wait(); the other tasks still run.
//
// A group is used from one thread (the one that calls run and wait); its
// tasks may run on any thread. The destructor waits, without rethrowing.
class taskGroup {
 public:
  explicit taskGroup(workerPool& pool);
  ~taskGroup();
  taskGroup(const taskGroup&) = delete;
  taskGroup& operator=(const taskGroup&) = delete;

  void run(std::function<void()> task);
  void wait();

 private:
  workerPool& pool_;
  std::shared_ptr<workerPool::groupState> state_;
};

#endif  // TARVOK_POOL_H_
