// The built tool in a process that may start no thread, run as a user would
// run it: every scenario writes its lines and ends as usual.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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

// Runs `tool` with `args`, the clock fixed in Los Angeles and VARNLET_SCRIPT
// naming the transcript beside it (see CopyForAnyone) and `input` on
// standard input, in a child that may start no thread (nor process) of its
// own.
testkit::ChildResult RunWithoutThreads(const std::string& tool,
                                       const std::vector<std::string>& args,
                                       const std::string& input = "") {
  return testkit::RunInChild([&tool, &args, &input] {
    const int in = testkit::OpenInputFile(input);
    if (in < 0 || ::dup2(in, STDIN_FILENO) < 0) {
      std::fputs("no input\n", stdout);
      return;
    }
    const std::string script = tool.substr(0, tool.rfind('/')) + "/replay.jsonl";
    std::vector<std::string> argv = {tool};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    if (::setenv("TZ", "America/Los_Angeles", 1) != 0 ||
        ::setenv("VARNLET_TIME", kStamp, 1) != 0 ||
        ::setenv("VARNLET_SCRIPT", script.c_str(), 1) != 0 || !testkit::RefuseNewThreads()) {
      std::fputs(kNoLimit, stdout);
      return;
    }
    ::execv(tool.c_str(), pointers.data());
    std::fputs(errno == EACCES ? kNoAccess : "exec failed\n", stdout);
  });
}

// A copy of the built tool in `temp` that anyone may run, and beside it one
// of the goldens' transcript that anyone may read, so that the user without
// an account reaches both wherever the build tree is; empty when they
// cannot be made.
std::string CopyForAnyone(const testkit::TempDir& temp) {
  if (temp.Path().empty() || ::chmod(temp.Path().c_str(), 0755) != 0) return "";
  const std::string tool = temp / "varnlet";
  testkit::WriteFile(tool, testkit::ReadFile(VARNLET_BINARY));
  const std::string script = temp / "replay.jsonl";
  testkit::WriteFile(script,
                     testkit::ReadFile(testing_support::GoldenScript(VARNLET_GOLDENS)));
  return ::chmod(tool.c_str(), 0755) == 0 && ::chmod(script.c_str(), 0644) == 0 ? tool : "";
}

// With no thread to be had, neither the start-up flusher nor the launch
// logger runs, and every scenario writes its lines and ends as it always
// does, with the launch logger's flag on or off.
TEST(VarnletLimitsE2eTest, EveryScenarioRunsWhenNoThreadCanStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to take on a user held to a process limit";
  testkit::TempDir temp;
  const std::string tool = CopyForAnyone(temp);
  ASSERT_FALSE(tool.empty());
  for (const bool logger : {false, true}) {
    for (const GoldenCase& golden : ReadGoldens(VARNLET_GOLDENS)) {
      std::vector<std::string> args = golden.args;
      if (!logger) args.insert(args.begin(), "-nosyslog_on_start");
      SCOPED_TRACE(GoldenArgs(golden) + (logger ? " (logger on)" : ""));
      const testkit::ChildResult r = RunWithoutThreads(tool, args, golden.input);
      if (r.out == kNoAccess) GTEST_SKIP() << "the built tool is not reachable by other users";
      ASSERT_NE(r.out, kNoLimit);
      EXPECT_EQ(r.out, GoldenText(golden, 1, kStamp));
      EXPECT_EQ(r.err, GoldenText(golden, 2, kStamp));
      EXPECT_EQ(r.status, golden.signal != 0 ? 128 + golden.signal : golden.exit_status);
    }
  }
}

// With no process to be had for the one that should hold the streams, the
// tool holds them itself: its readers still see their end no sooner than n
// seconds after the start (a lower bound only), and it exits 0.
TEST(VarnletLimitsE2eTest, OrphanWithNoProcessToBeHadHoldsTheStreamsItself) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to take on a user held to a process limit";
  testkit::TempDir temp;
  const std::string tool = CopyForAnyone(temp);
  ASSERT_FALSE(tool.empty());
  const auto start = std::chrono::steady_clock::now();
  const testkit::ChildResult r =
      RunWithoutThreads(tool, {"-nosyslog_on_start", "-a", "ORPHAN_HOLDS_OUTPUT", "-b", "2"});
  if (r.out == kNoAccess) GTEST_SKIP() << "the built tool is not reachable by other users";
  ASSERT_NE(r.out, kNoLimit);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(r.out, std::string("{\"version\":\"0.0.1\",\"body\":\"An output message: 2.\","
                               "\"timestamp\":\"") + kStamp + "\"}\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// A transcript's hold with no process to be had: the tool waits the hold
// out itself before it ends as the transcript says, so the streams still
// end no sooner than the hold after the start (a lower bound only).
TEST(VarnletLimitsE2eTest, ReplayHoldWithNoProcessToBeHadWaitsInTheTool) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to take on a user held to a process limit";
  testkit::TempDir temp;
  const std::string tool = CopyForAnyone(temp);
  ASSERT_FALSE(tool.empty());
  testkit::WriteFile(temp / "replay.jsonl", "{\"out\":\"a\\n\"}\n{\"exit\":3}\n{\"hold_ms\":300}\n");
  const auto start = std::chrono::steady_clock::now();
  const testkit::ChildResult r = RunWithoutThreads(tool, {"-nosyslog_on_start", "-a", "REPLAY"});
  if (r.out == kNoAccess) GTEST_SKIP() << "the built tool is not reachable by other users";
  ASSERT_NE(r.out, kNoLimit);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(r.out, "a\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 3);
}

}  // namespace
}  // namespace tools::varnlet
