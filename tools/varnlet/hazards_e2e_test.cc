// The hazard scenarios run as a harness runs them, one table of cases per
// family: the bytes (from the goldens), how many writes carry them, when
// they arrive, and how the process ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tools/varnlet/hazards.h"
#include "tools/varnlet/testing_support/goldens.h"
#include "orchard/testkit/child.h"
#include "orchard/testkit/temp.h"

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
  std::thread err_reader([&] { run.err = testkit::ReadToEnd(err[0]); });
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
    GoldenCase one{.args = {}, .input = {}, .lines = {line}, .exit_status = 0, .signal = 0};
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

// The width of the UTF-8 character whose lead byte is `b`, or 0 for a byte
// that leads none.
std::size_t Utf8Width(unsigned char b) {
  if (b >= 0xc2 && b <= 0xdf) return 2;
  if (b >= 0xe0 && b <= 0xef) return 3;
  if (b >= 0xf0 && b <= 0xf4) return 4;
  return 0;
}

// The width of the character that `piece` ends inside, or 0 when it ends
// between two characters.
std::size_t CutCharacterWidth(std::string_view piece) {
  for (std::size_t back = 1; back <= std::min<std::size_t>(3, piece.size()); ++back) {
    const auto b = static_cast<unsigned char>(piece[piece.size() - back]);
    if ((b & 0xc0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t width = Utf8Width(b);
    return width > back ? width : 0;
  }
  return 0;
}

// A line written in pieces reaches the reader as those pieces, one write
// each, a pause apart: SPLIT_UTF8 cuts inside a 2-, a 3- and a 4-byte
// character in turn, SPLIT_CRLF between the carriage return and the line
// feed. Joined, the pieces are the golden lines. Piece k of a run cannot
// arrive before the tool has paused as many times as there are pieces of
// the same line before it, and the ones of earlier lines (a lower bound
// only, as in the timing tests).
TEST(HazardFramingTest, SplitLinesArriveInTheirPieces) {
  const struct {
    Case run;
    std::vector<std::size_t> cut_widths;  // per piece of a line: the width of
                                          // the character it ends inside, 0
                                          // for none
  } cases[] = {
      {{"SPLIT_UTF8", 2}, {2, 3, 4, 0}},
      {{"SPLIT_CRLF", 2}, {0, 0}},
      {{"SPLIT_UTF8", 0}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Name(c.run));
    const PacketRun run = RunWithPackets(c.run.scenario, c.run.n);
    const std::vector<std::string> lines = GoldenWrites(Golden(c.run.scenario, c.run.n));
    const std::size_t per_line = c.cut_widths.size();
    ASSERT_EQ(run.out.size(), lines.size() * per_line);
    for (std::size_t line = 0; line < lines.size(); ++line) {
      std::string joined;
      for (std::size_t k = 0; k < per_line; ++k) {
        const Record& piece = run.out[line * per_line + k];
        SCOPED_TRACE("line " + std::to_string(line) + ", piece " + std::to_string(k));
        joined += piece.bytes;
        EXPECT_EQ(CutCharacterWidth(piece.bytes), c.cut_widths[k]);
        EXPECT_GE(piece.at, static_cast<int>(line * (per_line - 1) + k) * kSplitPause);
      }
      EXPECT_EQ(joined, lines[line]);
      if (std::string_view(c.run.scenario) == "SPLIT_CRLF") {
        EXPECT_TRUE(run.out[line * per_line].bytes.ends_with("}\r"));
        EXPECT_EQ(run.out[line * per_line + 1].bytes, "\n");
      }
    }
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
      // Valid JSON, but a line break to some readers.
      {{"LINE_SEPARATORS", 7}, "\xe2\x80\xa8 \xe2\x80\xa9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Name(c.run));
    const PacketRun run = RunWithPackets(c.run.scenario, c.run.n);
    EXPECT_EQ(Bytes(run.out), GoldenWrites(Golden(c.run.scenario, c.run.n)));
    ASSERT_EQ(run.out.size(), 1U);
    EXPECT_NE(run.out[0].bytes.find(c.raw), std::string::npos);
    EXPECT_TRUE(run.out[0].bytes.starts_with("{\"version\":\"0.0.1\",\"body\":\""));
    EXPECT_TRUE(run.out[0].bytes.ends_with(std::string("\",\"timestamp\":\"") + kStamp + "\"}\n"));
    EXPECT_EQ(std::count(run.out[0].bytes.begin(), run.out[0].bytes.end(), '\n'), 1);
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
      {{"ORPHAN_HOLDS_OUTPUT", 0}, "a number of seconds from 1 to 3600"},
      {{"ORPHAN_HOLDS_OUTPUT", -1}, "a number of seconds from 1 to 3600"},
      {{"ORPHAN_HOLDS_OUTPUT", 3601}, "a number of seconds from 1 to 3600"},
      {{"SLOW_START", -1}, "a wait from 0 to 3600000 milliseconds"},
      {{"SLOW_START", 3600001}, "a wait from 0 to 3600000 milliseconds"},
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
  const std::string stderr_text = testkit::ReadToEnd(child.err);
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

// The text of a message line with `body`, under the fixed clock.
std::string MessageLine(const std::string& body) {
  return "{\"version\":\"0.0.1\",\"body\":\"" + body + "\",\"timestamp\":\"" + kStamp + "\"}\n";
}

// Reads both pipes of `child` to their ends together, as a careful harness
// does, so that neither can fill while the reader waits on the other.
void ReadBoth(const PipedChild& child, std::string& out, std::string& err) {
  pollfd fds[] = {{.fd = child.out, .events = POLLIN, .revents = 0},
                  {.fd = child.err, .events = POLLIN, .revents = 0}};
  std::string* texts[] = {&out, &err};
  char buf[65536];
  for (int open = 2; open > 0;) {
    if (::poll(fds, 2, -1) < 0) return;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        texts[i]->append(buf, static_cast<std::size_t>(n));
      } else {
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

// Reads both streams of `child` to their ends, expects nothing more on
// either, and closes them.
void ExpectNothingMoreAndClose(const PipedChild& child) {
  std::string out;
  std::string err;
  ReadBoth(child, out, err);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  ::close(child.out);
  ::close(child.err);
}

// A flood of status lines on standard error before the one output line: a
// reader of both streams gets every line, however many more than a pipe
// holds.
TEST(HazardSizeTest, StderrFloodReachesAReaderOfBothStreams) {
  for (const long long n : {-1LL, 0LL, 1LL, 5000LL}) {
    SCOPED_TRACE(n);
    const PipedChild child = StartWithPipes("STDERR_FLOOD", n);
    ASSERT_GT(child.pid, 0);
    const int pipe_size = ::fcntl(child.err, F_GETPIPE_SZ);
    std::string out;
    std::string err;
    ReadBoth(child, out, err);
    ::close(child.out);
    ::close(child.err);
    const int status = testkit::WaitForChild(child.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string want_err;
    for (long long i = 0; i < n; ++i) {
      want_err += MessageLine("A status message: " + std::to_string(i) + ".");
    }
    EXPECT_EQ(err, want_err);
    // A count of 0 or less writes nothing at all.
    EXPECT_EQ(out, n > 0 ? MessageLine("An output message: " + std::to_string(n) + ".") : "");
    if (n == 5000) {
      EXPECT_GT(err.size(), static_cast<std::size_t>(pipe_size));
    }
  }
}

// Nothing reaches the reader before the wait is over: the one line cannot
// arrive sooner than n ms after the start (a lower bound only).
TEST(HazardTimingTest, SlowStartWritesNothingBeforeItsWait) {
  for (const long long n : {0LL, 100LL, 400LL}) {
    SCOPED_TRACE(n);
    const PacketRun run = RunWithPackets("SLOW_START", n);
    ASSERT_EQ(run.out.size(), 1U);
    EXPECT_GE(run.out[0].at, std::chrono::milliseconds(n));
    EXPECT_EQ(run.out[0].bytes, MessageLine("An output message: " + std::to_string(n) + "."));
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
  }
}

// Signals that ask a process to end leave it running: with n > 0 it ends by
// itself, with status 0, no sooner than n seconds after it started; with n
// <= 0 only SIGKILL (or a signal it does not ignore) ends it.
TEST(HazardEndingTest, IgnoreSigtermSurvivesTheSignalsThatAskItToEnd) {
  for (const long long n : {1LL, 0LL, -1LL}) {
    SCOPED_TRACE(n);
    const Clock::time_point start = Clock::now();
    const PipedChild child = StartWithPipes("IGNORE_SIGTERM", n);
    ASSERT_GT(child.pid, 0);
    // Written once the signals are ignored.
    EXPECT_EQ(testkit::ReadLine(child.err),
              MessageLine("A status message: " + std::to_string(n) + "."));
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::kill(child.pid, signal);
    int status = 0;
    if (n > 0) {
      status = testkit::WaitForChild(child.pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_GE(Clock::now() - start, std::chrono::seconds(n));
    } else {
      pollfd fds[] = {{.fd = child.out, .events = POLLIN, .revents = 0},
                      {.fd = child.err, .events = POLLIN, .revents = 0}};
      EXPECT_EQ(::poll(fds, 2, 300), 0) << "wrote or closed a stream after the signals";
      EXPECT_EQ(::waitpid(child.pid, &status, WNOHANG), 0) << "ended by a signal it ignores";
      ::kill(child.pid, SIGKILL);
      status = testkit::WaitForChild(child.pid);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }
    ExpectNothingMoreAndClose(child);
  }
}

// What /proc shows of a process: its state letter ('\0' when it is gone),
// its parent and its process group.
struct ProcessInfo {
  char state = '\0';
  pid_t parent = 0;
  pid_t group = 0;
};

ProcessInfo ReadProcess(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t paren = text.rfind(')');
  ProcessInfo info;
  if (paren == std::string::npos || paren + 2 >= text.size()) return info;
  long parent = 0;
  long group = 0;
  if (std::sscanf(text.c_str() + paren + 2, "%c %ld %ld", &info.state, &parent, &group) != 3) {
    return {};
  }
  info.parent = static_cast<pid_t>(parent);
  info.group = static_cast<pid_t>(group);
  return info;
}

// The live processes (not zombies) in the process group `group`.
std::vector<pid_t> ProcessesInGroup(pid_t group) {
  std::vector<pid_t> pids;
  for (const std::string& name : testkit::DirNames("/proc")) {
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    const ProcessInfo info = ReadProcess(pid);
    if (info.group == group && info.state != '\0' && info.state != 'Z') pids.push_back(pid);
  }
  return pids;
}

// Whether `pid` has ended (gone, or a zombie) within `limit`.
bool EndsWithin(pid_t pid, std::chrono::seconds limit) {
  const Clock::time_point until = Clock::now() + limit;
  for (;;) {
    const char state = ReadProcess(pid).state;
    if (state == '\0' || state == 'Z') return true;
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Starts the tool as SpawnTool does, but as the leader of a process group of
// its own, which the test may kill whole.
pid_t SpawnToolInOwnGroup(const std::vector<std::string>& args, int out_fd, int err_fd) {
  std::vector<std::string> argv = {kTool};
  argv.insert(argv.end(), args.begin(), args.end());
  testkit::SpawnOptions options;
  options.out_fd = out_fd;
  options.err_fd = err_fd;
  options.env = kFixedClock;
  options.own_group = true;
  return testkit::SpawnWithOptions(argv, options);
}

// The tool exits 0 at once, but its readers see the end of both streams
// only when the process it left behind ends, no sooner than n seconds after
// the start; that process holds descriptors 1 and 2 and no other, is no
// child of the harness, and is gone by n seconds whatever happens to the
// tool: here, when the tool's whole process group is killed, at once.
TEST(HazardEndingTest, OrphanHoldsTheStreamsAfterTheToolExits) {
  const struct {
    long long n;
    bool kill_group;  // kill the tool's process group once the tool exited
  } cases[] = {{2, false}, {30, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + (c.kill_group ? ", group killed" : ""));
    int out[2];
    int err[2];
    ASSERT_EQ(::pipe(out), 0);
    ASSERT_EQ(::pipe(err), 0);
    CloseOnExec(out);
    CloseOnExec(err);
    const Clock::time_point start = Clock::now();
    const pid_t pid = SpawnToolInOwnGroup(Args("ORPHAN_HOLDS_OUTPUT", c.n), out[1], err[1]);
    ::close(out[1]);
    ::close(err[1]);
    ASSERT_GT(pid, 0);
    const PipedChild child{.pid = pid, .out = out[0], .err = err[0]};
    EXPECT_EQ(testkit::ReadLine(child.out), MessageLine("An output message: " + std::to_string(c.n) + "."));
    const int status = testkit::WaitForChild(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const std::vector<pid_t> left = ProcessesInGroup(pid);
    ASSERT_EQ(left.size(), 1U) << "no process, or more than one, holds the streams";
    const pid_t orphan = left[0];
    EXPECT_NE(ReadProcess(orphan).parent, ::getpid()) << "a child of the harness";
    const std::vector<std::string> streams_only = {"1", "2"};
    const std::string fd_folder = "/proc/" + std::to_string(orphan) + "/fd";
    // It closes the others right after it starts, which may come a little
    // after the tool's exit.
    for (int tries = 0; tries < 500 && testkit::DirNames(fd_folder) != streams_only &&
                        !EndsWithin(orphan, std::chrono::seconds(0));
         ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(testkit::DirNames(fd_folder), streams_only);

    if (c.kill_group) {
      ASSERT_NE(pid, ::getpgrp());
      ::kill(-pid, SIGKILL);
      EXPECT_TRUE(EndsWithin(orphan, std::chrono::seconds(20)))
          << "outlived the kill of its process group";
    } else {
      pollfd p{.fd = child.out, .events = POLLIN, .revents = 0};
      EXPECT_EQ(::poll(&p, 1, 0), 0) << "the stream ended with the tool";
    }
    ExpectNothingMoreAndClose(child);
    if (!c.kill_group) {
      EXPECT_GE(Clock::now() - start, std::chrono::seconds(c.n));
      EXPECT_TRUE(EndsWithin(orphan, std::chrono::seconds(20)));
    }
  }
}

// The process that holds the streams is there once the line is: a harness
// that kills the tool (or its whole group, for the detached holder) right
// after reading the line still waits for the end of the streams, which
// then comes within n seconds.
TEST(HazardEndingTest, TheStreamsAreHeldOnceTheLineIsRead) {
  const struct {
    const char* scenario;
    bool kill_group;  // else the tool alone
  } cases[] = {{"ORPHAN_HOLDS_OUTPUT", false}, {"DETACHED_HOLDS_OUTPUT", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    int out[2];
    int err[2];
    ASSERT_EQ(::pipe(out), 0);
    ASSERT_EQ(::pipe(err), 0);
    CloseOnExec(out);
    CloseOnExec(err);
    const pid_t pid = SpawnToolInOwnGroup(Args(c.scenario, 2), out[1], err[1]);
    ::close(out[1]);
    ::close(err[1]);
    ASSERT_GT(pid, 0);
    const PipedChild child{.pid = pid, .out = out[0], .err = err[0]};
    EXPECT_EQ(testkit::ReadLine(child.out), MessageLine("An output message: 2."));
    ASSERT_NE(pid, ::getpgrp());
    ::kill(c.kill_group ? -pid : pid, SIGKILL);
    testkit::WaitForChild(pid);
    pollfd p{.fd = child.out, .events = POLLIN, .revents = 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "the streams ended with the tool";
    ExpectNothingMoreAndClose(child);
  }
}

}  // namespace
}  // namespace tools::varnlet
