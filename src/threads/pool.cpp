// The pool: workerPool and taskGroup, declared in threads.h.
#include <sys/mman.h>

#include <new>
#include <utility>

#include "threads/start_thread.h"
#include "threads/threads.h"

namespace {

// The address space a new worker must leave free beside its stack. Under
// an address-space limit, workers whose stacks took the last of it would
// leave the work none: the allocator itself fails, and not always cleanly.
constexpr std::size_t headroomBytes = std::size_t{64} << 20;

// Whether `bytes` of address space can still be had: a reservation, made
// and given back at once, that takes no memory.
bool roomFor(std::size_t bytes) {
  void* const probe = ::mmap(nullptr, bytes, PROT_NONE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED) return false;
  ::munmap(probe, bytes);
  return true;
}

// A worker's stack: largeStackBytes() above a guard page that ends the
// process on an overflow rather than letting it write below.
constexpr std::size_t guardBytes = 4096;
std::size_t stackMapping() {
  return (largeStackBytes() + guardBytes + 4095) & ~std::size_t{4095};
}

}  // namespace

struct workerPool::groupState {
  std::mutex mutex;
  std::condition_variable finished;
  std::deque<std::function<void()>> tasks;
  std::size_t running = 0;  // tasks taken and not yet done
  std::exception_ptr failure;

  // Runs one queued task on the calling thread; false if none is queued.
  bool runOne() {
    std::unique_lock<std::mutex> lock(mutex);
    if (tasks.empty()) return false;
    std::function<void()> task = std::move(tasks.front());
    tasks.pop_front();
    ++running;
    lock.unlock();
    std::exception_ptr thrown;
    try {
      task();
    } catch (...) {
      thrown = std::current_exception();
    }
    task = nullptr;  // what it holds goes before the group hears it is done
    lock.lock();
    if (thrown && !failure) failure = std::move(thrown);
    if (--running == 0 && tasks.empty()) finished.notify_all();
    return true;
  }
};

workerPool::workerPool(unsigned workers) {
  // The stacks are the pool's own: glibc keeps the stacks of ended threads
  // it mapped itself for threads to come, up to 40 MiB, where they would
  // still take the address space that retire() gives back.
  const std::size_t stack = stackMapping();
  threads_.reserve(workers);
  stacks_.reserve(workers);
  for (unsigned i = 0; i < workers; ++i) {
    if (!roomFor(stack + headroomBytes)) break;
    void* const mapped =
        ::mmap(nullptr, stack, PROT_READ | PROT_WRITE,
               MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED) break;
    pthread_t thread;
    const bool made =
        ::mprotect(mapped, guardBytes, PROT_NONE) == 0 &&
        startThread(thread, static_cast<char*>(mapped) + guardBytes,
                    stack - guardBytes, work, this);
    if (!made) {
      ::munmap(mapped, stack);
      break;
    }
    threads_.push_back(thread);
    stacks_.push_back(mapped);
    // Each worker meets the allocator before the next is made, while the
    // room just found is still there (see work()).
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [&] { return started_ == threads_.size(); });
  }
}

workerPool::~workerPool() { retire(); }

void workerPool::retire() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (pthread_t thread : threads_) pthread_join(thread, nullptr);
  for (void* mapped : stacks_) ::munmap(mapped, stackMapping());
  threads_.clear();
  stacks_.clear();
  // Offers made after this find no worker and are not queued.
  offers_.clear();
}

void workerPool::offer(const std::shared_ptr<groupState>& group) {
  if (threads_.empty()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    offers_.push_back(group);
  }
  wake_.notify_one();
}

void* workerPool::work(void* argument) {
  workerPool& pool = *static_cast<workerPool*>(argument);
  // A thread's first allocation sets up what the allocator keeps for it
  // (with jemalloc, an arena and a cache), and jemalloc crashes, rather
  // than fail, where that is refused: so it is made now, while there is
  // room, not in the first task, when the run may have taken it.
  try {
    void* volatile first = ::operator new(1);  // kept, not optimised out
    ::operator delete(first);
  } catch (const std::bad_alloc&) {
    // The tasks' own allocations fail as they would.
  }
  {
    const std::lock_guard<std::mutex> lock(pool.mutex_);
    ++pool.started_;
  }
  pool.ready_.notify_all();
  for (;;) {
    std::shared_ptr<groupState> group;
    {
      std::unique_lock<std::mutex> lock(pool.mutex_);
      pool.wake_.wait(lock,
                      [&] { return pool.stopping_ || !pool.offers_.empty(); });
      if (pool.offers_.empty()) return nullptr;
      group = std::move(pool.offers_.front());
      pool.offers_.pop_front();
    }
    // The group's own caller may have run the task already.
    group->runOne();
  }
}

taskGroup::taskGroup(workerPool& pool)
    : pool_(pool), state_(std::make_shared<workerPool::groupState>()) {}

taskGroup::~taskGroup() {
  try {
    wait();
  } catch (...) {
    // Reported by an explicit wait(), if anyone asked.
  }
}

void taskGroup::run(std::function<void()> task) {
  {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    state_->tasks.push_back(std::move(task));
  }
  pool_.offer(state_);
}

void taskGroup::wait() {
  while (state_->runOne()) {
  }
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->finished.wait(
      lock, [&] { return state_->running == 0 && state_->tasks.empty(); });
  if (state_->failure) std::rethrow_exception(std::exchange(state_->failure, nullptr));
}
