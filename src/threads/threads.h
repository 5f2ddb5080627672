// The threads layer: the threads of a run. One pool of workers that every
// part of a run which works in parallel shares, so that work started from
// inside a task never multiplies the threads; and the large-stack runner,
// which runs a piece of work on a thread whose stack is sized for the
// deepest tree the program accepts (maxDepth, tree/levels.h), so that how
// deeply a text may nest does not hang on the stack limit the process was
// started with. The pool's workers have such stacks too.
#ifndef TARVOK_THREADS_THREADS_H_
#define TARVOK_THREADS_THREADS_H_

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The stack, in bytes, that runOnLargeStack gives its work: room for
// reading, evaluating, copying and destroying a tree nested maxDepth deep
// (tree/levels.h), with a margin; larger in builds whose frames are larger
// (without optimisation, under a sanitizer).
std::size_t largeStackBytes();

// runOnLargeStack()
//
// Runs `work` on a new thread whose stack of largeStackBytes() is allocated
// for it, and so is not bound by the main thread's stack limit
// (`ulimit -s`), and waits for it to end. An exception that leaves `work`
// is rethrown here, in the caller's thread; runOnLargeStack throws nothing
// of its own.
//
// When the thread cannot be had (a process limit, an address-space limit
// refusing its stack), runs `work` on the calling thread instead. On the
// main thread, whose stack the system grows on demand up to the soft stack
// limit, a stack with less than largeStackBytes() left below the caller is
// given room first by raising the soft limit, as far as needed and the hard
// limit allows; the limit is put back when `work` ends. Where that room
// cannot be had (a hard limit below it, another thread's smaller stack, an
// address-space limit that refuses the stack's growth), `work` still runs
// on what stack there is: a tree nested deeper than it holds ends the
// process with SIGSEGV rather than a message.
void runOnLargeStack(const std::function<void()>& work);

class taskGroup;

// workerPool
//
// Up to `workers` threads that run the tasks of task groups. Threads that
// cannot be had (a process limit, an address-space limit refusing a stack,
// or one that would leave less than 64 MiB of address space beside the
// new stack) are done without: the pool may have fewer workers than asked, none
// included, and every task still runs, on a waiting caller if on no worker.
// Each worker's stack is mapped by the pool and unmapped when the worker
// ends, so that a pool retired or destroyed gives its address space back.
// The destructor waits for the workers to finish the tasks they hold.
// Thread-safe, but for retire().
class workerPool {
 public:
  explicit workerPool(unsigned workers);
  ~workerPool();
  workerPool(const workerPool&) = delete;
  workerPool& operator=(const workerPool&) = delete;

  // The workers the pool has.
  unsigned workers() const { return static_cast<unsigned>(threads_.size()); }

  // Ends every worker and gives back its stack, for a run short of memory
  // that goes on as on one thread: from then on workers() is 0 and every
  // task runs on the thread that waits for it. REQUIRES: no task of any
  // group is queued or running, and no other thread uses the pool
  // meanwhile.
  void retire();

 private:
  friend class taskGroup;
  struct groupState;

  // Tells the workers that `group` has a task waiting.
  void offer(const std::shared_ptr<groupState>& group);
  static void* work(void* pool);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable ready_;  // a worker has started
  std::size_t started_ = 0;
  // One entry for each task added and not yet taken.
  std::deque<std::shared_ptr<groupState>> offers_;
  bool stopping_ = false;
  std::vector<pthread_t> threads_;
  std::vector<void*> stacks_;  // each worker's mapping, guard page first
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

#endif  // TARVOK_THREADS_THREADS_H_
