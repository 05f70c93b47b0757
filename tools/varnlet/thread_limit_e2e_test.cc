// The built tool in a process that may start no thread, run as a user would
// run it: every scenario writes its lines and ends as usual.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "orchard/testkit/child.h"
#include "orchard/testkit/limits.h"
#include "orchard/testkit/temp.h"
#include "tools/varnlet/testing_support/goldens.h"

namespace tools::varnlet {
namespace {

namespace testkit = orchard::testkit;
using testing_support::GoldenArgs;
using testing_support::GoldenCase;
using testing_support::GoldenText;
using testing_support::ReadGoldens;

constexpr char kStamp[] = "2021-06-01T12:00:00-07:00";

// What the child writes instead of running the tool when it cannot.
constexpr char kNoLimit[] = "process limit not set\n";
constexpr char kNoAccess[] = "the tool cannot be run by an unprivileged user\n";

// Runs `tool` with `args` and the clock fixed in Los Angeles, in a child
// that may start no thread (nor process) of its own.
testkit::ChildResult RunWithoutThreads(const std::string& tool,
                                       const std::vector<std::string>& args) {
  return testkit::RunInChild([&tool, &args] {
    std::vector<std::string> argv = {tool};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    if (::setenv("TZ", "America/Los_Angeles", 1) != 0 ||
        ::setenv("VARNLET_TIME", kStamp, 1) != 0 || !testkit::RefuseNewThreads()) {
      std::fputs(kNoLimit, stdout);
      return;
    }
    ::execv(tool.c_str(), pointers.data());
    std::fputs(errno == EACCES ? kNoAccess : "exec failed\n", stdout);
  });
}

// With no thread to be had, neither the start-up flusher nor the launch
// logger runs, and every scenario writes its lines and ends as it always
// does, with the launch logger's flag on or off.
TEST(VarnletLimitsE2eTest, EveryScenarioRunsWhenNoThreadCanStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to take on a user held to a process limit";
  // The user without an account must reach the tool, wherever the build
  // tree is: a copy in a folder that anyone may enter.
  testkit::TempDir temp;
  ASSERT_FALSE(temp.Path().empty());
  ASSERT_EQ(::chmod(temp.Path().c_str(), 0755), 0);
  const std::string tool = temp / "varnlet";
  testkit::WriteFile(tool, testkit::ReadFile(VARNLET_BINARY));
  ASSERT_EQ(::chmod(tool.c_str(), 0755), 0);
  for (const bool logger : {false, true}) {
    for (const GoldenCase& golden : ReadGoldens(VARNLET_GOLDENS)) {
      std::vector<std::string> args = golden.args;
      if (!logger) args.insert(args.begin(), "-nosyslog_on_start");
      SCOPED_TRACE(GoldenArgs(golden) + (logger ? " (logger on)" : ""));
      const testkit::ChildResult r = RunWithoutThreads(tool, args);
      if (r.out == kNoAccess) GTEST_SKIP() << "the built tool is not reachable by other users";
      ASSERT_NE(r.out, kNoLimit);
      EXPECT_EQ(r.out, GoldenText(golden, 1, kStamp));
      EXPECT_EQ(r.err, GoldenText(golden, 2, kStamp));
      EXPECT_EQ(r.status, golden.signal != 0 ? 128 + golden.signal : golden.exit_status);
    }
  }
}

}  // namespace
}  // namespace tools::varnlet
