/*
 * Runs small pieces of work through runOnLargeStack and checks that they finish on another thread,
 * with a stack of at least largeStackBytes(), and that a thrown exception reaches the caller with
 * its type kept.
 */
#include "stack.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>
#include <string>

#include "tarvok.h"

namespace {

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
  // The flag is read here without a lock, so the call must not return before the work has ended.
  EXPECT_TRUE(ran);
  // Room for every level of the deepest tree, at a hundred bytes a level
  // at least.
  EXPECT_LE(static_cast<std::size_t>(maxDepth) * 100, largeStackBytes());
}

TEST(runOnLargeStack, RethrowsWhatLeavesTheWorkInTheCaller) {
  try {
    runOnLargeStack([] { throw nestingTooDeep("too deep"); });
    ADD_FAILURE() << "no exception";
  } catch (const nestingTooDeep& e) {
    EXPECT_EQ(std::string("too deep"), e.what());
  }
  EXPECT_THROW(runOnLargeStack([] { throw std::bad_alloc(); }), std::bad_alloc);
  EXPECT_THROW(runOnLargeStack([] { throw 7; }), int);
}

}  // namespace
