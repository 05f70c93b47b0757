// The hazard scenarios run as a harness runs them, one table of cases per
// family: the bytes (from the goldens), how many writes carry them, when
// they arrive, and how the process ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tools/varnlet/hazards.h"
#include "tools/varnlet/testing_support/goldens.h"
#include "orchard/testkit/child.h"

namespace tools::varnlet {
namespace {

namespace testkit = orchard::testkit;
using testing_support::GoldenCase;
using testing_support::GoldenLine;
using testing_support::GoldenText;
using testing_support::ReadGoldens;

using Clock = std::chrono::steady_clock;

const std::string kTool = VARNLET_BINARY;

// Starts the built tool with `args` after it, as testkit::SpawnProgram does.
pid_t SpawnTool(const std::vector<std::string>& args, int out_fd, int err_fd,
                const std::vector<std::string>& env = {}) {
  std::vector<std::string> argv = {kTool};
  argv.insert(argv.end(), args.begin(), args.end());
  return testkit::SpawnProgram(argv, out_fd, err_fd, env);
}
constexpr char kStamp[] = "2021-06-01T12:00:00-07:00";
const std::vector<std::string> kFixedClock = {"TZ=America/Los_Angeles",
                                              std::string("VARNLET_TIME=") + kStamp};

// A descriptor pair that the child does not inherit (but for the end it is
// given as 1 or 2).
void CloseOnExec(int (&fds)[2]) {
  for (int fd : fds) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

std::vector<std::string> Args(const std::string& scenario, long long n) {
  return {"-nosyslog_on_start", "-a", scenario, "-b", std::to_string(n)};
}

// One record as it reached the reader, and when.
struct Record {
  std::string bytes;
  Clock::duration at;  // since the start of the run
};

// What a run left: standard output as records, one per write(2) of the
// tool (standard output is a sequenced-packet socket, which keeps the
// boundaries of writes), standard error as text, and the wait status.
struct PacketRun {
  std::vector<Record> out;
  std::string err;
  int status = -1;
};

std::string ReadAll(int fd) {
  std::string text;
  char buf[65536];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<std::size_t>(n));
  return text;
}

PacketRun RunWithPackets(const std::string& scenario, long long n) {
  PacketRun run;
  int out[2];
  int err[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, out) != 0 || ::pipe(err) != 0) {
    ADD_FAILURE() << "no socket pair or pipe";
    return run;
  }
  CloseOnExec(out);
  CloseOnExec(err);
  const Clock::time_point start = Clock::now();
  const pid_t pid = SpawnTool(Args(scenario, n), out[1], err[1], kFixedClock);
  ::close(out[1]);
  ::close(err[1]);
  std::thread err_reader([&] { run.err = ReadAll(err[0]); });
  std::vector<char> buf(1 << 20);
  for (ssize_t got; (got = ::recv(out[0], buf.data(), buf.size(), 0)) > 0;) {
    run.out.push_back(
        {std::string(buf.data(), static_cast<std::size_t>(got)), Clock::now() - start});
  }
  err_reader.join();
  ::close(out[0]);
  ::close(err[0]);
  run.status = pid > 0 ? testkit::WaitForChild(pid) : -1;
  return run;
}

// The golden case of `-a scenario -b n`.
GoldenCase Golden(const std::string& scenario, long long n) {
  const std::vector<std::string> args = {"-a", scenario, "-b", std::to_string(n)};
  for (GoldenCase& c : ReadGoldens(VARNLET_GOLDENS)) {
    if (c.args == args) return c;
  }
  ADD_FAILURE() << "no golden case for -a " << scenario << " -b " << n;
  return {};
}

// The golden lines of standard output, each as the one write that carries
// it.
std::vector<std::string> GoldenWrites(const GoldenCase& golden) {
  std::vector<std::string> writes;
  for (const GoldenLine& line : golden.lines) {
    if (line.fd != 1) continue;
    GoldenCase one{.args = {}, .lines = {line}, .exit_status = 0, .signal = 0};
    writes.push_back(GoldenText(one, 1, kStamp));
  }
  return writes;
}

std::vector<std::string> Bytes(const std::vector<Record>& records) {
  std::vector<std::string> bytes;
  for (const Record& r : records) bytes.push_back(r.bytes);
  return bytes;
}

// A running tool whose standard output and standard error lead to pipes
// that the test reads.
struct PipedChild {
  pid_t pid = -1;
  int out = -1;  // read end of standard output
  int err = -1;  // read end of standard error
};

PipedChild StartWithPipes(const std::string& scenario, long long n) {
  int out[2];
  int err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  CloseOnExec(out);
  CloseOnExec(err);
  const pid_t pid = SpawnTool(Args(scenario, n), out[1], err[1], kFixedClock);
  ::close(out[1]);
  ::close(err[1]);
  return {.pid = pid, .out = out[0], .err = err[0]};
}

struct Case {
  const char* scenario;
  long long n;
};

std::string Name(const Case& c) { return std::string(c.scenario) + " " + std::to_string(c.n); }

// Each line, odd framing included, reaches the reader whole, in a write of
// its own, byte for byte as the goldens show it.
TEST(HazardFramingTest, EveryLineIsOneWriteOfItsGoldenBytes) {
  const Case cases[] = {{"NO_FINAL_NEWLINE", 2}, {"NO_FINAL_NEWLINE", 1}, {"NOT_JSON", 2},
                        {"CRLF_OUTPUT", 2},      {"BLANK_LINES", 3},      {"NO_FINAL_NEWLINE", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c));
    const PacketRun run = RunWithPackets(c.scenario, c.n);
    EXPECT_EQ(Bytes(run.out), GoldenWrites(Golden(c.scenario, c.n)));
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
  }
}

// The bad bytes are really there, raw, in an otherwise well-formed line.
TEST(HazardEncodingTest, RawBytesInOneWrite) {
  const struct {
    Case run;
    std::string_view raw;  // the bytes the line must hold unescaped
  } cases[] = {
      {{"INVALID_UTF8", 7}, "\xff \xc3\x28 \xed\xa0\x80"},
      {{"NUL_BYTE", 7}, std::string_view("\0", 1)},
      {{"NUL_BYTE", -1}, std::string_view("\0", 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Name(c.run));
    const PacketRun run = RunWithPackets(c.run.scenario, c.run.n);
    EXPECT_EQ(Bytes(run.out), GoldenWrites(Golden(c.run.scenario, c.run.n)));
    ASSERT_EQ(run.out.size(), 1U);
    EXPECT_NE(run.out[0].bytes.find(c.raw), std::string::npos);
    EXPECT_TRUE(run.out[0].bytes.starts_with("{\"version\":\"0.0.1\",\"body\":\""));
    EXPECT_TRUE(run.out[0].bytes.ends_with(std::string("\",\"timestamp\":\"") + kStamp + "\"}\n"));
  }
}

// A body of n bytes, whatever n, in one write: past a page, past a pipe's
// 64 KiB buffer.
TEST(HazardSizeTest, OneLineOfTheAskedSizeInOneWrite) {
  for (long long n : {0LL, 1LL, 26LL, 4097LL, 65537LL, 150000LL}) {
    SCOPED_TRACE(n);
    const PacketRun run = RunWithPackets("LARGE_MESSAGE", n);
    ASSERT_EQ(run.out.size(), 1U);
    std::string body;
    for (long long i = 0; i < n; ++i) body += static_cast<char>('a' + i % 26);
    const std::string members = n > 0 ? "\"body\":\"" + body + "\"," : "";
    EXPECT_EQ(run.out[0].bytes,
              "{\"version\":\"0.0.1\"," + members + "\"timestamp\":\"" + kStamp + "\"}\n");
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
  }
}

// The messages come one interval apart, not at once: message i cannot
// arrive before the tool has slept i intervals since it started. Only this
// lower bound is sound. A gap measured between two arrivals is not, since a
// reader scheduled late for one message and on time for the next sees a
// gap shorter than the one between the writes.
TEST(HazardTimingTest, PacedMessagesArriveAnIntervalApart) {
  const PacketRun run = RunWithPackets("PACED_OUTPUT", 4);
  ASSERT_EQ(run.out.size(), 4U);
  for (std::size_t i = 1; i < run.out.size(); ++i) {
    EXPECT_GE(run.out[i].at, static_cast<int>(i) * kPaceInterval) << i;
  }
  for (std::size_t i = 0; i < run.out.size(); ++i) {
    EXPECT_EQ(run.out[i].bytes, "{\"version\":\"0.0.1\",\"body\":\"An output message: " +
                                    std::to_string(i) + ".\",\"timestamp\":\"" + kStamp + "\"}\n");
  }
}

// A hang with n <= 0 writes its status line and then nothing, and lives
// until a signal ends it; with n > 0 it ends by itself after n seconds.
TEST(HazardTimingTest, HangsUntilSignalledOrForItsSeconds) {
  const PipedChild child = StartWithPipes("HANG", 0);
  ASSERT_GT(child.pid, 0);
  std::string status_line;
  char c;
  while (::read(child.err, &c, 1) == 1 && c != '\n') status_line += c;
  EXPECT_EQ(status_line, std::string("{\"version\":\"0.0.1\",\"body\":\"A status message: 0.\","
                                     "\"timestamp\":\"") +
                             kStamp + "\"}");
  pollfd fds[] = {{.fd = child.out, .events = POLLIN, .revents = 0},
                  {.fd = child.err, .events = POLLIN, .revents = 0}};
  EXPECT_EQ(::poll(fds, 2, 300), 0) << "wrote or closed a stream while hanging";
  int status = 0;
  EXPECT_EQ(::waitpid(child.pid, &status, WNOHANG), 0) << "ended while hanging";
  ::kill(child.pid, SIGTERM);
  status = testkit::WaitForChild(child.pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  ::close(child.out);
  ::close(child.err);

  const Clock::time_point start = Clock::now();
  const PacketRun timed = RunWithPackets("HANG", 1);
  EXPECT_GE(Clock::now() - start, std::chrono::seconds(1));
  EXPECT_TRUE(WIFEXITED(timed.status) && WEXITSTATUS(timed.status) == 0) << timed.status;
}

// The chosen status, the chosen signal (no core file), and numbers that
// cannot be used refused before anything is written.
TEST(HazardEndingTest, EndsWithTheStatusOrSignalInB) {
  const struct {
    Case run;
    int exit_status;  // -1: killed by `signal`
    int signal;
  } cases[] = {
      {{"EXIT_WITH_STATUS", 0}, 0, 0},
      {{"EXIT_WITH_STATUS", 7}, 7, 0},
      {{"EXIT_WITH_STATUS", 255}, 255, 0},
      {{"KILL_WITH_SIGNAL", SIGTERM}, -1, SIGTERM},
      {{"KILL_WITH_SIGNAL", SIGKILL}, -1, SIGKILL},
      {{"KILL_WITH_SIGNAL", SIGABRT}, -1, SIGABRT},
      {{"KILL_WITH_SIGNAL", SIGSEGV}, -1, SIGSEGV},
      // The two signals the tool ignores on its writes still end it when asked.
      {{"KILL_WITH_SIGNAL", SIGPIPE}, -1, SIGPIPE},
      {{"KILL_WITH_SIGNAL", SIGXFSZ}, -1, SIGXFSZ},
      {{"KILL_WITH_SIGNAL", SIGUSR1}, -1, SIGUSR1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Name(c.run));
    const PacketRun run = RunWithPackets(c.run.scenario, c.run.n);
    const std::string number = std::to_string(c.run.n);
    ASSERT_EQ(run.out.size(), 1U);
    EXPECT_EQ(run.out[0].bytes, "{\"version\":\"0.0.1\",\"body\":\"An output message: " + number +
                                    ".\",\"timestamp\":\"" + kStamp + "\"}\n");
    EXPECT_EQ(run.err, "{\"version\":\"0.0.1\",\"body\":\"A status message: " + number +
                           ".\",\"timestamp\":\"" + kStamp + "\"}\n");
    if (c.exit_status >= 0) {
      EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == c.exit_status) << run.status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == c.signal) << run.status;
      EXPECT_FALSE(WCOREDUMP(run.status)) << "a core file was written";
    }
  }
}

TEST(HazardEndingTest, NumbersItCannotUseAreRefused) {
  const struct {
    Case run;
    const char* takes;
  } cases[] = {
      {{"EXIT_WITH_STATUS", 256}, "an exit status from 0 to 255"},
      {{"EXIT_WITH_STATUS", -1}, "an exit status from 0 to 255"},
      {{"KILL_WITH_SIGNAL", 0}, "the number of a signal that ends a process"},
      {{"KILL_WITH_SIGNAL", SIGCHLD}, "the number of a signal that ends a process"},
      {{"KILL_WITH_SIGNAL", SIGSTOP}, "the number of a signal that ends a process"},
      {{"KILL_WITH_SIGNAL", SIGCONT}, "the number of a signal that ends a process"},
      {{"KILL_WITH_SIGNAL", -15}, "the number of a signal that ends a process"},
      {{"KILL_WITH_SIGNAL", 1000}, "the number of a signal that ends a process"},
      {{"LARGE_MESSAGE", 268435457}, "a body size of at most 268435456 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Name(c.run));
    const PacketRun run = RunWithPackets(c.run.scenario, c.run.n);
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(run.err, std::string(c.run.scenario) + ": -b " + std::to_string(c.run.n) +
                           " is out of range: " + c.takes + ".\n");
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 2) << run.status;
  }
}

// Standard output ends while the tool still writes standard error: the
// test reads standard output to its end before it reads standard error at
// all, and standard error holds more than a pipe takes, so a tool that
// closed standard output only when it ended would block on standard error
// and never close it.
TEST(HazardEndingTest, StdoutClosesWhileStderrGoesOn) {
  constexpr int kCount = 2000;
  const PipedChild child = StartWithPipes("CLOSE_STDOUT", kCount);
  ASSERT_GT(child.pid, 0);
  std::string stdout_text;
  char buf[65536];
  for (;;) {
    pollfd p{.fd = child.out, .events = POLLIN, .revents = 0};
    ASSERT_EQ(::poll(&p, 1, 30000), 1) << "standard output never ended";
    const ssize_t n = ::read(child.out, buf, sizeof buf);
    if (n <= 0) break;
    stdout_text.append(buf, static_cast<std::size_t>(n));
  }
  const std::string stderr_text = ReadAll(child.err);
  ::close(child.out);
  ::close(child.err);
  const int status = testkit::WaitForChild(child.pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  std::string want_out;
  std::string want_err;
  for (int i = 0; i < kCount; ++i) {
    const std::string tail = std::to_string(i) + ".\",\"timestamp\":\"" + kStamp + "\"}\n";
    want_out += "{\"version\":\"0.0.1\",\"body\":\"An output message: " + tail;
    want_err += "{\"version\":\"0.0.1\",\"body\":\"A status message: " + tail;
  }
  EXPECT_EQ(stdout_text, want_out);
  EXPECT_EQ(stderr_text, want_err);
}

}  // namespace
}  // namespace tools::varnlet
