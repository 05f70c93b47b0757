#include "orchard/platform/task/task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace orchard::platform::task {
namespace {

// Counts finished tasks and lets the test wait until all have finished.
class Finished {
 public:
  void One() {
    std::lock_guard<std::mutex> lock(mu_);
    ++count_;
    cv_.notify_all();
  }
  void WaitFor(int n) {
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait(lock, [&] { return count_ >= n; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int count_ = 0;
};

// Start returns while the body is still running, on another thread.
TEST(TaskTest, RunsElsewhereAndIsNotAwaited) {
  std::latch release(1);
  Finished finished;
  std::atomic<std::thread::id> ran_on{};
  Start([&] {
    ran_on = std::this_thread::get_id();
    release.wait();
    finished.One();
  });
  release.count_down();  // reached only because Start did not wait
  finished.WaitFor(1);
  EXPECT_NE(ran_on.load(), std::this_thread::get_id());
}

// Tasks started together run only once the start-up is over, all of them,
// each on a thread of its own: every one waits until all of them are
// running at once.
TEST(TaskTest, TasksStartedTogetherEachHaveAThread) {
  constexpr int kTasks = 8;
  std::latch all_running(kTasks);
  Finished finished;
  std::mutex mu;
  std::set<std::thread::id> threads;
  std::atomic<int> started{0};
  StartTogether([&] {
    for (int i = 0; i < kTasks; ++i) {
      Start([&] {
        ++started;
        {
          std::lock_guard<std::mutex> lock(mu);
          threads.insert(std::this_thread::get_id());
        }
        all_running.arrive_and_wait();
        finished.One();
      });
    }
    EXPECT_EQ(started.load(), 0) << "a task ran before the start-up was over";
  });
  finished.WaitFor(kTasks);
  EXPECT_EQ(threads.size(), static_cast<std::size_t>(kTasks));
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

// What was started before a start-up failed still runs; the failure goes on
// to the caller, and Start works as before afterwards.
TEST(TaskTest, TasksOfAFailedStartUpStillRun) {
  Finished finished;
  EXPECT_THROW(StartTogether([&] {
                 Start([&] { finished.One(); });
                 Start([&] { finished.One(); });
                 throw std::runtime_error("start-up failed");
               }),
               std::runtime_error);
  finished.WaitFor(2);
  Start([&] { finished.One(); });
  finished.WaitFor(3);
}

// A nested start-up's tasks start with the outer one's.
TEST(TaskTest, NestedStartUpsStartWithTheOuterOne) {
  Finished finished;
  std::atomic<int> started{0};
  StartTogether([&] {
    StartTogether([&] {
      Start([&] {
        ++started;
        finished.One();
      });
    });
    EXPECT_EQ(started.load(), 0);
    Start([&] {
      ++started;
      finished.One();
    });
  });
  finished.WaitFor(2);
  EXPECT_EQ(started.load(), 2);
}

}  // namespace
}  // namespace orchard::platform::task
