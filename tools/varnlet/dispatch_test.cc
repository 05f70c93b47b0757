#include "tools/varnlet/dispatch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "orchard/platform/process/process.h"
#include "orchard/testkit/capture.h"
#include "orchard/testkit/temp.h"
#include "tools/varnlet/testing_support/goldens.h"
#include "tools/varnlet/testing_support/timestamps.h"

namespace tools::varnlet {
namespace {

namespace platform = orchard::platform;
namespace testkit = orchard::testkit;
using testkit::CaptureSink;
using testkit::StdRedirect;
using testing_support::GoldenArgs;
using testing_support::GoldenCase;
using testing_support::GoldenLine;
using testing_support::MaskTimestamps;
using testing_support::ReadGoldens;

const std::string kScript = testing_support::GoldenScript(VARNLET_GOLDENS);

// One line as a scenario writes it; "TS" stands for the timestamp.
struct Line {
  int fd;  // 1 standard output, 2 standard error
  std::string text;
  bool line_feed = true;  // whether a line feed follows
};

Line Out(std::string text) { return {1, std::move(text)}; }
Line Err(std::string text) { return {2, std::move(text)}; }

struct DispatchCase {
  std::string scenario;
  std::int64_t n;
  int exit_status;
  std::vector<Line> lines;  // in the order written
  int signal = 0;           // the signal that ends the child instead, or 0
  std::string input = {};   // standard input ("" for none)
};

std::string Join(const std::vector<Line>& lines, int fd) {
  std::string text;
  for (const Line& l : lines) {
    if (fd == 0 || l.fd == fd) text += l.text + (l.line_feed ? "\n" : "");
  }
  return text;
}

// Runs the dispatch in a child process with descriptors 1 and 2 on `out_fd`
// and `err_fd`. A dispatch that returns ends the child with status 0, as the
// tool's entry does.
void RunChild(const DispatchCase& c, int out_fd, int err_fd) {
  const auto run = [&] {
    // The case's input, never the test's own: a scenario that reads must
    // not wait on a terminal. Made before the redirect, which may close
    // descriptor 1 or 2, so that the input cannot take their number.
    const int input = testkit::OpenInputFile(c.input);
    if (input < 0 || ::dup2(input, STDIN_FILENO) < 0) platform::process::Exit(99);
    if (input != STDIN_FILENO) ::close(input);
    StdRedirect redirect(out_fd, err_fd);
    // The transcript the golden REPLAY cases play; set in the child only.
    ::setenv("VARNLET_SCRIPT", kScript.c_str(), 1);
    Dispatch(c.scenario, c.n);
    platform::process::Exit(0);
  };
  if (c.signal != 0) {
    EXPECT_EXIT(run(), ::testing::KilledBySignal(c.signal), "");
  } else {
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(c.exit_status), "");
  }
}

// Checks each stream on its own, then both on one pipe, where the lines
// must come in the order the scenario wrote them.
void ExpectDispatch(const DispatchCase& c) {
  SCOPED_TRACE("scenario \"" + c.scenario + "\", n = " + std::to_string(c.n));
  CaptureSink out, err;
  RunChild(c, out.Fd(), err.Fd());
  EXPECT_EQ(MaskTimestamps(out.Contents()), Join(c.lines, 1));
  EXPECT_EQ(MaskTimestamps(err.Contents()), Join(c.lines, 2));

  CaptureSink both(CaptureSink::Kind::kPipe);
  RunChild(c, both.Fd(), both.Fd());
  EXPECT_EQ(MaskTimestamps(both.Contents()), Join(c.lines, 0));
}

std::string OutputLine(int i) {
  return R"({"version":"0.0.1","body":"An output message: )" + std::to_string(i) +
         R"(.","timestamp":"TS"})";
}
std::string StatusLine(int i) {
  return R"({"version":"0.0.1","body":"A status message: )" + std::to_string(i) +
         R"(.","timestamp":"TS"})";
}

// The dispatch's arguments for a golden command line of the forms
// "-a NAME -b N", "-a NAME" and "-b N" (what the flags hold after parsing).
DispatchCase FromGolden(const GoldenCase& golden) {
  DispatchCase c{.scenario = "",
                 .n = 0,
                 .exit_status = golden.exit_status,
                 .lines = {},
                 .signal = golden.signal};
  for (std::size_t i = 0; i + 1 < golden.args.size(); i += 2) {
    if (golden.args[i] == "-a") {
      c.scenario = golden.args[i + 1];
    } else if (golden.args[i] == "-b") {
      c.n = std::stoll(golden.args[i + 1]);
    } else {
      ADD_FAILURE() << "not a dispatch command line: " << GoldenArgs(golden);
    }
  }
  for (const GoldenLine& l : golden.lines) c.lines.push_back({l.fd, l.text, l.line_feed});
  c.input = golden.input;
  return c;
}

// Every golden case: single and long scenarios with positive, zero and
// negative numbers, names that match nothing, an empty name, and the
// hazards with the numbers they refuse.
TEST(DispatchDeathTest, Goldens) {
  for (const GoldenCase& golden : ReadGoldens(VARNLET_GOLDENS)) {
    ExpectDispatch(FromGolden(golden));
  }
}

TEST(DispatchDeathTest, EmptyNameIsRefused) {
  for (std::int64_t n : {7, 0}) {
    SCOPED_TRACE(n);
    CaptureSink out, err;
    RunChild({"", n, 1, {}}, out.Fd(), err.Fd());
    EXPECT_EQ(out.Contents(), "");
    EXPECT_EQ(err.Contents(), "Parameter -a required.\n");
  }
}

// Where a failing stream leads: nowhere (closed), a full device, or a pipe
// whose reader went away (which without care kills the writer by SIGPIPE).
enum class Failure { kClosed, kDeviceFull, kBrokenPipe };

int FailingDescriptor(Failure f) {
  switch (f) {
    case Failure::kClosed:
      return -1;
    case Failure::kDeviceFull:
      return ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    case Failure::kBrokenPipe: {
      int fds[2];
      if (::pipe(fds) != 0) return -1;
      ::close(fds[0]);
      return fds[1];
    }
  }
  return -1;
}

struct FailureCase {
  int failing_fd;  // 1 or 2; the other stream is caught
  DispatchCase run;
};

// A failed write is ignored: the scenario goes on with its next message and
// the exit status stays what it would have been.
TEST(DispatchDeathTest, FailedWritesChangeNothing) {
  const FailureCase cases[] = {
      {1, {"LONG_OUTPUT_W_ERRORS", 3, 0, {Err(StatusLine(0)), Err(StatusLine(2))}}},
      {2,
       {"LONG_OUTPUT_W_ERRORS",
        3,
        0,
        {Out(OutputLine(0)), Out(OutputLine(1)), Out(OutputLine(2))}}},
      {1, {"UNPARSEABLE", 7, 0, {}}},
      {2, {"MIXED_OUTPUT", 7, 0, {}}},
      {2, {"EXIT_WITH_ERROR", 7, 1, {}}},
      {2, {"EXIT_WITH_WARNING_AND_ERROR", 7, 1, {}}},
      {2, {"", 7, 1, {}}},
  };
  for (Failure f : {Failure::kClosed, Failure::kDeviceFull, Failure::kBrokenPipe}) {
    for (const auto& c : cases) {
      SCOPED_TRACE("failure " + std::to_string(static_cast<int>(f)) + " on descriptor " +
                   std::to_string(c.failing_fd) + ", scenario \"" + c.run.scenario + "\"");
      const int failing = FailingDescriptor(f);
      ASSERT_TRUE(f == Failure::kClosed || failing >= 0);
      CaptureSink caught;
      if (c.failing_fd == 1) {
        RunChild(c.run, failing, caught.Fd());
      } else {
        RunChild(c.run, caught.Fd(), failing);
      }
      if (failing >= 0) ::close(failing);
      EXPECT_EQ(MaskTimestamps(caught.Contents()), Join(c.run.lines, c.failing_fd == 1 ? 2 : 1));
    }
  }
}

// A stream whose reader went away, or that is not open, gets no more
// messages, while the other stream still gets every one of its lines; a
// long scenario ends once all its streams are gone (with n this large it
// would otherwise run for ages), with its usual exit status.
TEST(DispatchDeathTest, GoneStreamsAreLeftAndEndLongScenarios) {
  constexpr std::int64_t kEndless = INT64_MAX;
  for (Failure f : {Failure::kClosed, Failure::kBrokenPipe}) {
    SCOPED_TRACE("failure " + std::to_string(static_cast<int>(f)));
    std::vector<Line> status_lines;
    for (int i = 0; i < 1000; i += 2) status_lines.push_back(Err(StatusLine(i)));
    int gone = FailingDescriptor(f);
    CaptureSink caught;
    RunChild({"LONG_OUTPUT_W_ERRORS", 1000, 0, {}}, gone, caught.Fd());
    EXPECT_EQ(MaskTimestamps(caught.Contents()), Join(status_lines, 2));
    if (gone >= 0) ::close(gone);

    for (const char* scenario : {"LONG_OUTPUT", "LONG_OUTPUT_W_ERRORS", "LONG_OUTPUT_W_RESOURCES"}) {
      SCOPED_TRACE(scenario);
      int out = FailingDescriptor(f);
      int err = FailingDescriptor(f);
      RunChild({scenario, kEndless, 0, {}}, out, err);
      if (out >= 0) ::close(out);
      if (err >= 0) ::close(err);
    }
  }
}

TEST(DispatchDeathTest, OnlyWholeExactNamesMatch) {
  for (const char* name : {"simple_output", " SIMPLE_OUTPUT", "SIMPLE_OUTPUT ", "SIMPLE",
                           "SIMPLE_OUTPUTS", "LONG_OUTPUT_W", "EXIT_WITH_ERROR\n"}) {
    ExpectDispatch({name, 7, 0, {}});
  }
}

}  // namespace
}  // namespace tools::varnlet
