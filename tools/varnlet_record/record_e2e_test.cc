// varnlet-record run as a harness author runs it: usage errors, and
// recordings of the tool's own scenarios that, replayed by REPLAY, give the
// same bytes on each stream and the same ending, with the pauses kept.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "orchard/testkit/child.h"
#include "orchard/testkit/temp.h"
#include "tools/transcript/transcript.h"

namespace tools::varnlet_record {
namespace {

namespace testkit = orchard::testkit;

const std::string kRecord = VARNLET_RECORD_BINARY;
const std::string kTool = VARNLET_BINARY;
const std::vector<std::string> kFixedClock = {"TZ=America/Los_Angeles",
                                              "VARNLET_TIME=2021-06-01T12:00:00-07:00"};

struct UsageCase {
  const char* name;
  std::vector<std::string> args;  // "<file>" stands for the transcript's path
  std::string line;
};

// A usage error, a command that cannot be started or a file that cannot be
// written: one line on standard error, exit status 2, nothing on standard
// output and no transcript left behind.
TEST(RecordE2eTest, UsageErrorsWriteOneLineAndExit2) {
  const std::string usage = "usage: varnlet-record -o FILE -- COMMAND [ARG...]";
  const UsageCase cases[] = {
      {"nothing", {}, "no -o FILE: " + usage},
      {"no -o", {"--", "true"}, "no -o FILE: " + usage},
      {"-o without its file", {"-o"}, "-o needs a FILE: " + usage},
      {"no command", {"-o", "<file>"}, "no command: " + usage},
      {"no command after --", {"-o", "<file>", "--"}, "no command: " + usage},
      {"unknown option", {"-x", "-o", "<file>", "--", "true"}, "unknown option -x: " + usage},
      {"command not found", {"-o", "<file>", "--", "no-such-command-here"},
       "cannot run no-such-command-here: No such file or directory"},
      {"not a program", {"-o", "<file>", "--", "/dev/null"}, "cannot run /dev/null: Permission denied"},
      {"file in no directory", {"-o", "/nonexistent/t.jsonl", "--", "true"},
       "/nonexistent/t.jsonl: cannot be written: No such file or directory"},
  };
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::TempDir dir;
    std::vector<std::string> argv = {kRecord};
    for (const std::string& a : c.args) argv.push_back(a == "<file>" ? dir / "t.jsonl" : a);
    const testkit::ChildResult r = testkit::RunProgram(argv);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "varnlet-record: " + c.line + "\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(testkit::Exists(dir / "t.jsonl"));
  }
}

// The milliseconds a transcript sleeps before its first write, and in all.
struct Pauses {
  std::int64_t before_first_write = 0;
  std::int64_t total = 0;
};

Pauses PausesOf(const transcript::Transcript& t) {
  Pauses p;
  bool written = false;
  for (const transcript::Step& s : t.steps) {
    if (s.kind == transcript::StepKind::kWrite) written = true;
    if (s.kind != transcript::StepKind::kSleep) continue;
    p.total += s.number;
    if (!written) p.before_first_write += s.number;
  }
  return p;
}

struct FidelityCase {
  std::vector<std::string> args;  // of the tool
  int status;                     // as RunProgram gives it
  std::int64_t least_pause_ms;    // the pauses the scenario makes, in all
  bool first_write_late;          // whether they all come before the first write
  transcript::StepKind last;      // how the transcript ends
};

// Recording a scenario passes its bytes through unchanged, and replaying the
// recording gives the same bytes on each stream and the same ending. The
// recorded pauses are at least the scenario's own, less a millisecond per
// pause for rounding, and (loosely) not far above them.
TEST(RecordE2eTest, ReplayedRecordingWritesTheSameBytesAndEndsTheSame) {
  const FidelityCase cases[] = {
      {{"-a", "LONG_OUTPUT_W_ERRORS", "-b", "200"}, 0, 0, false, transcript::StepKind::kExit},
      {{"-a", "SPLIT_CRLF", "-b", "3"}, 0, 60, false, transcript::StepKind::kExit},
      {{"-a", "SLOW_START", "-b", "300"}, 0, 300, true, transcript::StepKind::kExit},
      {{"-a", "INVALID_UTF8", "-b", "7"}, 0, 0, false, transcript::StepKind::kExit},
      {{"-a", "EXIT_WITH_STATUS", "-b", "7"}, 7, 0, false, transcript::StepKind::kExit},
      {{"-a", "KILL_WITH_SIGNAL", "-b", "15"}, 128 + 15, 0, false, transcript::StepKind::kSignal},
      {{"-a", "CLOSE_STDOUT", "-b", "2"}, 0, 0, false, transcript::StepKind::kExit},
  };
  for (const FidelityCase& c : cases) {
    SCOPED_TRACE(c.args[1]);
    testkit::TempDir dir;
    const std::string file = dir / "t.jsonl";
    std::vector<std::string> tool = {kTool, "-nosyslog_on_start"};
    tool.insert(tool.end(), c.args.begin(), c.args.end());
    std::vector<std::string> record = {kRecord, "-o", file, "--"};
    record.insert(record.end(), tool.begin(), tool.end());

    const testkit::ChildResult direct = testkit::RunProgram(tool, kFixedClock);
    const testkit::ChildResult recorded = testkit::RunProgram(record, kFixedClock);
    EXPECT_EQ(recorded.out, direct.out);
    EXPECT_EQ(recorded.err, direct.err);
    EXPECT_EQ(recorded.status, c.status);
    EXPECT_EQ(direct.status, c.status);

    const testkit::ChildResult replayed = testkit::RunProgram(
        {kTool, "-nosyslog_on_start", "-a", "REPLAY"}, {"VARNLET_SCRIPT=" + file});
    EXPECT_EQ(replayed.out, recorded.out);
    EXPECT_EQ(replayed.err, recorded.err);
    EXPECT_EQ(replayed.status, c.status);

    transcript::Transcript t;
    const std::optional<transcript::ParseError> err = transcript::Parse(testkit::ReadFile(file), t);
    ASSERT_FALSE(err) << err->line << ": " << err->what;
    EXPECT_EQ(t.steps.back().kind, c.last);
    const Pauses p = PausesOf(t);
    EXPECT_GE(p.total, c.least_pause_ms - 10) << testkit::ReadFile(file);
    EXPECT_LE(p.total, c.least_pause_ms + 2000) << testkit::ReadFile(file);
    if (c.first_write_late) {
      EXPECT_GE(p.before_first_write, c.least_pause_ms - 1);
    }
  }
}

// A stream the command closes while it goes on is recorded as closed, and
// the replay closes it too.
TEST(RecordE2eTest, StreamClosedEarlyIsACloseStep) {
  testkit::TempDir dir;
  const std::string file = dir / "t.jsonl";
  const testkit::ChildResult recorded = testkit::RunProgram(
      {kRecord, "-o", file, "--", "sh", "-c", "echo a; exec 1>&-; sleep 0.3; echo b >&2"});
  EXPECT_EQ(recorded.out, "a\n");
  EXPECT_EQ(recorded.err, "b\n");
  EXPECT_EQ(recorded.status, 0);
  transcript::Transcript t;
  ASSERT_FALSE(transcript::Parse(testkit::ReadFile(file), t));
  bool closed = false;
  for (const transcript::Step& s : t.steps) {
    closed = closed || (s.kind == transcript::StepKind::kClose && s.fd == 1);
  }
  EXPECT_TRUE(closed) << testkit::ReadFile(file);
}

// Reads from `fd` until `want` has arrived or the stream ends.
std::string ReadUntil(int fd, const std::string& want) {
  std::string text;
  char buf[4096];
  while (text.find(want) == std::string::npos) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  return text;
}

// SIGTERM sent to the recorder reaches a command that would never end by
// itself; the transcript ends with that signal and the recorder exits as
// the command died.
TEST(RecordE2eTest, SigtermIsPassedOnToTheCommand) {
  testkit::TempDir dir;
  const std::string file = dir / "t.jsonl";
  int err[2];
  ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t pid = testkit::SpawnProgram(
      {kRecord, "-o", file, "--", kTool, "-nosyslog_on_start", "-a", "HANG", "-b", "0"}, null,
      err[1], kFixedClock);
  ::close(err[1]);
  ::close(null);
  ASSERT_GT(pid, 0);
  EXPECT_NE(ReadUntil(err[0], "\n"), "");  // HANG's status line: it waits now
  ::kill(pid, SIGTERM);
  const int status = testkit::WaitForChild(pid);
  ::close(err[0]);
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  transcript::Transcript t;
  ASSERT_FALSE(transcript::Parse(testkit::ReadFile(file), t));
  EXPECT_EQ(t.steps.back().kind, transcript::StepKind::kSignal);
  EXPECT_EQ(t.steps.back().number, SIGTERM);
}

// A reader of the recorder's standard output that goes away at once costs
// the passing through, not the recording.
TEST(RecordE2eTest, VanishedReaderStillGetsEverythingRecorded) {
  testkit::TempDir dir;
  const std::string file = dir / "t.jsonl";
  int out[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  ::close(out[0]);
  const pid_t pid = testkit::SpawnProgram(
      {kRecord, "-o", file, "--", kTool, "-nosyslog_on_start", "-a", "LONG_OUTPUT", "-b", "3000"},
      out[1], STDERR_FILENO, kFixedClock);
  ::close(out[1]);
  const int status = testkit::WaitForChild(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const testkit::ChildResult replayed = testkit::RunProgram(
      {kTool, "-nosyslog_on_start", "-a", "REPLAY"}, {"VARNLET_SCRIPT=" + file});
  const testkit::ChildResult direct = testkit::RunProgram(
      {kTool, "-nosyslog_on_start", "-a", "LONG_OUTPUT", "-b", "3000"}, kFixedClock);
  EXPECT_EQ(replayed.out, direct.out);
}

}  // namespace
}  // namespace tools::varnlet_record
