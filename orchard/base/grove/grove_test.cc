#include "orchard/base/grove/grove.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include <chrono>
#include <string>
#include <vector>

#include "orchard/base/flag/flag.h"
#include "orchard/base/flag_testing/flag_saver.h"
#include "orchard/base/grove/internal/startup.h"
#include "orchard/platform/callstack/callstack.h"
#include "orchard/platform/clock/clock.h"
#include "orchard/platform/fs/internal/internal.h"
#include "orchard/platform/net/internal/hook.h"
#include "orchard/platform/panic/panic.h"
#include "orchard/platform/process/process.h"
#include "orchard/testkit/child.h"
#include "orchard/testkit/limits.h"
#include "orchard/testkit/process.h"
#include "orchard/testkit/restore.h"

namespace orchard::base::grove {
namespace {

using ::testing::ExitedWithCode;

// Every test starts from the arguments, flags, start-up and flush lists and
// hook slots as they were when the first test started.
const bool kRestored = testkit::RestoreAfterEachTest<
    testkit::ArgsRestore, testkit::ExitHookRestore, flag_testing::FlagSaver,
    testkit::Restore<&internal::InitFuncs>,
    testkit::Restore<&internal::FlushFuncs, &internal::SetFlushFuncs>,
    testkit::Restore<&internal::InitStarted>, testkit::Restore<&platform::fs::internal::FileHookSlot>,
    testkit::Restore<&platform::net::internal::DialHookSlot>>();

// The command line a test parses is the one it sets here, not the test
// runner's.
void UseCommandLine(std::vector<std::string> args) { testkit::SetArgs(std::move(args)); }

TEST(GroveTest, InitParsesThenRunsStartupFunctionsInOrder) {
  UseCommandLine({"prog", "-n", "5"});
  std::int64_t* n = flag::Int("n", 0, "a number");
  std::vector<std::string> calls;
  RegisterInit([&] { calls.push_back("a:" + std::to_string(*n)); });
  RegisterInit([&] {
    calls.push_back("b");
    RegisterInit([&] { calls.push_back("late"); });
  });
  RegisterInit([&] { calls.push_back("c"); });
  Init();
  EXPECT_EQ(calls, (std::vector<std::string>{"a:5", "b", "c"}));
}

TEST(GroveTest, RegisterInitRecordsTheRegisteringFunction) {
  platform::callstack::Frame frame("orchard/base/toollog.init");
  RegisterInit([] {});
  ASSERT_FALSE(internal::InitFuncs().empty());
  EXPECT_EQ(internal::InitFuncs().back().caller, "orchard/base/toollog.init");
}

TEST(GroveDeathTest, SecondInitLogsADatedLineAndPanics) {
  UseCommandLine({"prog"});
  Init();
  try {
    Init();
    FAIL() << "second Init returned";
  } catch (const platform::panic::Panic& p) {
    EXPECT_EQ(p.Text(), "grove.Init/InitArchive: called multiple times");
  }
  auto second_init = []() noexcept { Init(); };
  EXPECT_EXIT(second_init(), ExitedWithCode(2),
              "^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} "
              "grove.Init/InitArchive: called multiple times\n"
              "panic: grove.Init/InitArchive: called multiple times\n$");
}

TEST(GroveDeathTest, RejectedCommandLineRunsNoStartupFunction) {
  UseCommandLine({"prog", "-undeclared"});
  RegisterInit([] { platform::process::Exit(9); });
  EXPECT_EXIT(Init(), ExitedWithCode(2), "flags provided but not defined: -undeclared");
}

// A process that may start no thread still completes its start: the
// start-up flusher and the launch logger are skipped, the program's own
// start-up functions run, and Init returns.
TEST(GroveTest, InitCompletesWhenNoThreadCanStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to take on a user held to a process limit";
  UseCommandLine({"prog"});
  RegisterInit([] { std::fputs("program start-up ran\n", stdout); });
  const testkit::ChildResult child = testkit::RunInChild([] {
    if (!testkit::RefuseNewThreads()) {
      std::fputs("process limit not set\n", stdout);
      return;
    }
    Init();
    std::fputs("Init returned\n", stdout);
    std::fflush(stdout);
  });
  EXPECT_EQ(child.out, "program start-up ran\nInit returned\n") << child.err;
  EXPECT_EQ(child.err, "");
  EXPECT_EQ(child.status, testkit::kChildReturned);
}

// The local zone is read before the start-up functions run: one that takes
// every free descriptor (as a background task may hold the last one) still
// sees the zone that TZ names, not the C library's fallback to UTC. In a
// child, which may change TZ and its descriptor limit for good.
TEST(GroveTest, LocalZoneIsReadBeforeStartupFunctionsRun) {
  UseCommandLine({"prog"});
  InitPackage();
  // The launch logger stays quiet (its flag is there only when this test
  // is the first to initialise the packages).
  if (const flag::Flag* syslog = flag::CommandLine().Lookup("syslog_on_start")) {
    ASSERT_FALSE(syslog->value->Set("false"));
  }
  RegisterInit([] {
    while (::dup(0) >= 0) {
    }
    // 2021-06-01T12:00:00Z, when Los Angeles is seven hours behind.
    std::fputs(std::to_string(platform::clock::LocalOffset(1'622'548'800)).c_str(), stdout);
  });
  const testkit::ChildResult child = testkit::RunInChild([] {
    const struct rlimit few = {64, 64};
    if (::setenv("TZ", "America/Los_Angeles", 1) != 0 || ::setrlimit(RLIMIT_NOFILE, &few) != 0) {
      std::fputs("environment not set", stdout);
      return;
    }
    Init();
    std::fflush(stdout);
  });
  EXPECT_EQ(child.out, "-25200") << child.err;
  EXPECT_EQ(child.status, testkit::kChildReturned);
}

TEST(FlushTest, RunsInReverseOrderAndSurvivesAPanic) {
  std::vector<std::string> calls;
  Flush();  // an empty list: takes and releases both locks
  AddFlush([&] { calls.push_back("a"); });
  AddFlush([&] { calls.push_back("b"); });
  AddFlush([&] { calls.push_back("c"); });
  Flush();
  EXPECT_EQ(calls, (std::vector<std::string>{"c", "b", "a"}));

  AddFlush([] { platform::panic::Raise("flush failed"); });
  EXPECT_THROW(Flush(), platform::panic::Panic);
  calls.clear();
  EXPECT_THROW(Flush(), platform::panic::Panic);  // would deadlock had the run lock stayed held
  EXPECT_TRUE(calls.empty());
}

TEST(FlushTest, StartupFlusherFlushesAfterItsDelay) {
  bool flushed = false;
  AddFlush([&] { flushed = true; });
  internal::StartupFlusher(std::chrono::nanoseconds(1));
  EXPECT_TRUE(flushed);
  EXPECT_EQ(internal::kFlushDelay, std::chrono::seconds(3));
}

}  // namespace
}  // namespace orchard::base::grove
