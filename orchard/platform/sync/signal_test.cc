#include "orchard/platform/sync/signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace orchard::platform::sync {
namespace {

TEST(SignalTest, StartsLoweredAndStaysRaised) {
  Signal signal;
  EXPECT_FALSE(signal.Raised());
  signal.Raise();
  EXPECT_TRUE(signal.Raised());
  signal.Raise();  // a second raise changes nothing
  EXPECT_TRUE(signal.Raised());
  signal.Wait();  // returns at once
}

// Every thread that waits wakes once the signal is raised, however many
// raise it, and none wakes before.
TEST(SignalTest, WakesEveryWaiter) {
  Signal signal;
  std::atomic<int> woken = 0;
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&] {
      signal.Wait();
      EXPECT_TRUE(signal.Raised());
      ++woken;
    });
  }
  EXPECT_EQ(woken, 0);
  std::vector<std::thread> raisers;
  for (int i = 0; i < 2; ++i) raisers.emplace_back([&] { signal.Raise(); });
  for (std::thread& t : raisers) t.join();
  for (std::thread& t : waiters) t.join();
  EXPECT_EQ(woken, 4);
}

}  // namespace
}  // namespace orchard::platform::sync
