#include "orchard/platform/panic/panic.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "orchard/testkit/child.h"

namespace orchard::platform::panic {
namespace {

TEST(PanicTest, CarriesItsText) {
  try {
    Raise("errorHandling out of range");
    FAIL() << "Raise returned";
  } catch (const Panic& p) {
    EXPECT_EQ(p.Text(), "errorHandling out of range");
    EXPECT_STREQ(p.what(), "errorHandling out of range");
  }
}

// GoogleTest catches exceptions inside death-test statements; a panic that
// leaves a noexcept function is uncaught as it would be in a program.
void RaiseUncaught(const char* text) noexcept { Raise(text); }

TEST(PanicDeathTest, UncaughtWritesTextAndExitsWithTwo) {
  EXPECT_EXIT(RaiseUncaught("boom"), testing::ExitedWithCode(2), "^panic: boom\n$");
}

TEST(PanicDeathTest, UncaughtOnBackgroundThread) {
  EXPECT_EXIT(
      {
        std::thread t([] { Raise("from a task"); });
        t.join();
      },
      testing::ExitedWithCode(2), "^panic: from a task\n$");
}

// What the program wrote through stdio and had not flushed comes out before
// the panic ends the process.
TEST(PanicTest, UncaughtFlushesWhatTheProgramWrote) {
  testkit::ChildResult child = testkit::RunInChild([] {
    std::printf("before the panic\n");
    RaiseUncaught("late");
  });
  EXPECT_EQ(child.status, 2);
  EXPECT_EQ(child.out, "before the panic\n");
  EXPECT_EQ(child.err, "panic: late\n");
}

}  // namespace
}  // namespace orchard::platform::panic
