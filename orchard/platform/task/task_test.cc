#include "orchard/platform/task/task.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <set>
#include <thread>

#include "orchard/testkit/child.h"
#include "orchard/testkit/limits.h"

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
  ASSERT_TRUE(Start([&] {
    ran_on = std::this_thread::get_id();
    release.wait();
    finished.One();
  }));
  release.count_down();  // reached only because Start did not wait
  finished.WaitFor(1);
  EXPECT_NE(ran_on.load(), std::this_thread::get_id());
}

// Tasks started one after another each run on a thread of their own: every
// one waits until all of them are running at once.
TEST(TaskTest, EachTaskHasAThreadOfItsOwn) {
  constexpr int kTasks = 8;
  std::latch all_running(kTasks);
  Finished finished;
  std::mutex mu;
  std::set<std::thread::id> threads;
  for (int i = 0; i < kTasks; ++i) {
    ASSERT_TRUE(Start([&] {
      {
        std::lock_guard<std::mutex> lock(mu);
        threads.insert(std::this_thread::get_id());
      }
      all_running.arrive_and_wait();
      finished.One();
    }));
  }
  finished.WaitFor(kTasks);
  EXPECT_EQ(threads.size(), static_cast<std::size_t>(kTasks));
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0U);
}

// When the system refuses a thread, Start says so and returns instead of
// throwing; the body never runs and is destroyed. Shown in a child process
// that no new thread is allowed.
TEST(TaskTest, NoThreadToBeHadIsReportedNotThrown) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to take on a user held to a process limit";
  const testkit::ChildResult child = testkit::RunInChild([] {
    if (!testkit::RefuseNewThreads()) {
      std::fputs("process limit not set\n", stdout);
      return;
    }
    auto owned = std::make_shared<int>(0);
    std::weak_ptr<int> watch = owned;
    const bool started = Start([owned = std::move(owned)] { std::fputs("ran\n", stdout); });
    std::fputs(started ? "started\n" : "refused\n", stdout);
    std::fputs(watch.expired() ? "body destroyed\n" : "body kept\n", stdout);
    std::fflush(stdout);
  });
  EXPECT_EQ(child.out, "refused\nbody destroyed\n") << child.err;
  EXPECT_EQ(child.status, testkit::kChildReturned) << child.err;
}

}  // namespace
}  // namespace orchard::platform::task
