/*
 * Checks that availableCores stays between one and the thread count the standard library reports.
 */
#include "run/environment.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(pool, AvailableCoresIsAtLeastOneAndNoMoreThanTheMachineHas) {
  EXPECT_LE(1u, availableCores());
  EXPECT_LE(availableCores(), std::thread::hardware_concurrency());
}

}  // namespace
