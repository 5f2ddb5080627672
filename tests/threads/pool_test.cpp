#include "threads/threads.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(pool, RunsEveryTaskOnceOnWorkersWithTheLargeStack) {
  for (unsigned workers : {0u, 1u, 4u}) {
    SCOPED_TRACE(workers);
    workerPool pool(workers);
    EXPECT_EQ(workers, pool.workers());
    const pthread_t caller = pthread_self();
    std::vector<std::atomic<int>> runs(2000);
    std::atomic<int> onWorkers{0};
    std::atomic<int> smallStacks{0};
    taskGroup group(pool);
    for (std::size_t i = 0; i < runs.size(); ++i) {
      group.run([&, i] {
        ++runs[i];
        if (pthread_equal(caller, pthread_self())) return;
        ++onWorkers;
        pthread_attr_t attributes;
        std::size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
          pthread_attr_getstacksize(&attributes, &size);
          pthread_attr_destroy(&attributes);
        }
        if (size < largeStackBytes()) ++smallStacks;
      });
    }
    group.wait();
    for (std::size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(1, runs[i]) << i;
    EXPECT_EQ(0, smallStacks);
    if (workers == 0) {
      EXPECT_EQ(0, onWorkers);
    }
  }
}

TEST(pool, WaitRethrowsTheFirstFailureAfterEveryTaskRan) {
  workerPool pool(3);
  std::atomic<int> ran{0};
  taskGroup group(pool);
  for (int i = 0; i < 100; ++i) {
    group.run([&ran, i] {
      ++ran;
      if (i % 10 == 3) throw std::runtime_error("task " + std::to_string(i));
    });
  }
  EXPECT_THROW(group.wait(), std::runtime_error);
  EXPECT_EQ(100, ran);
  // The failure is reported once; the group can be used again.
  group.run([&ran] { ++ran; });
  group.wait();
  EXPECT_EQ(101, ran);
}

TEST(pool, TasksThatWaitOnTasksOfTheirOwnFinishOnAFewWorkers) {
  // Every worker may be inside an outer task, waiting on inner ones: the
  // waiting caller runs them, so the pool never needs a thread per level.
  for (unsigned workers : {1u, 2u}) {
    workerPool pool(workers);
    std::atomic<int> inner{0};
    taskGroup outer(pool);
    for (int i = 0; i < 20; ++i) {
      outer.run([&] {
        taskGroup group(pool);
        for (int j = 0; j < 50; ++j) group.run([&inner] { ++inner; });
        group.wait();
      });
    }
    outer.wait();
    EXPECT_EQ(20 * 50, inner);
  }
}

// The process's address space in bytes, VmSize in /proc/self/status.
std::size_t addressSpace() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word && word != "VmSize:") {
  }
  std::size_t kib = 0;
  status >> kib;
  return kib * 1024;
}

TEST(pool, RetireGivesBackTheStacksAndTasksRunOnTheCaller) {
  workerPool pool(4);
  ASSERT_EQ(4u, pool.workers());
  {
    // The workers take tasks before retiring.
    std::atomic<int> ran{0};
    taskGroup group(pool);
    for (int i = 0; i < 100; ++i) group.run([&ran] { ++ran; });
    group.wait();
    EXPECT_EQ(100, ran);
  }
  const std::size_t before = addressSpace();
  pool.retire();
  EXPECT_EQ(0u, pool.workers());
  // Every stack unmapped, not kept for threads to come.
  EXPECT_GE(before - addressSpace(), 4 * largeStackBytes());
  const pthread_t caller = pthread_self();
  std::atomic<int> elsewhere{0};
  taskGroup group(pool);
  for (int i = 0; i < 50; ++i) {
    group.run([&] {
      if (!pthread_equal(caller, pthread_self())) ++elsewhere;
    });
  }
  group.wait();
  EXPECT_EQ(0, elsewhere);
  pool.retire();  // again, and once more by the destructor: nothing left
  EXPECT_EQ(0u, pool.workers());
}

}  // namespace
