// The built tool under the limits a parent can set: a file-size limit on the
// file its output goes to (a failed write, never a death by SIGXFSZ), and an
// address-space limit that its largest line must fit in or be refused under. Each run is a child of
// its own that alone carries the limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "orchard/testkit/child.h"
#include "orchard/testkit/limits.h"
#include "orchard/testkit/temp.h"

extern char** environ;

namespace tools::varnlet {
namespace {

namespace testkit = orchard::testkit;

constexpr char kStamp[] = "2021-06-01T12:00:00-07:00";

// Starts the built tool with `args`, its standard output on `out_fd`, its
// standard error on `err_fd`, standard input read from the file `input`,
// VARNLET_TIME set to `fixed_time`, and `resource` limited to `limit` (soft
// and hard) in the child alone. Returns the child's pid, or -1.
pid_t SpawnUnderLimit(int resource, rlim_t limit, const std::vector<std::string>& args, int out_fd,
                      int err_fd, std::string_view fixed_time = kStamp,
                      const char* input = "/dev/null") {
  std::vector<std::string> words = {VARNLET_BINARY};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<std::string> env = {"TZ=America/Los_Angeles",
                                  "VARNLET_TIME=" + std::string(fixed_time)};
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (!entry.starts_with("TZ=") && !entry.starts_with("VARNLET_TIME=")) env.emplace_back(entry);
  }
  // Everything the child needs is built before the fork: after it, only
  // calls that are safe in a child of a threaded process.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const rlimit bound{.rlim_cur = limit, .rlim_max = limit};
  const rlimit no_core{.rlim_cur = 0, .rlim_max = 0};  // a tool that aborts leaves no core
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const int in = ::open(input, O_RDONLY | O_CLOEXEC);
  if (in < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(out_fd, STDOUT_FILENO) < 0 ||
      ::dup2(err_fd, STDERR_FILENO) < 0 || ::setrlimit(RLIMIT_CORE, &no_core) != 0 ||
      ::setrlimit(resource, &bound) != 0) {
    ::_exit(125);
  }
  ::execve(argv[0], argv.data(), envp.data());
  ::_exit(126);
}

// Everything read from the pipe `fd` up to its end.
std::string ReadPipe(int fd) {
  std::string text;
  char buf[65536];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) {
    text.append(buf, static_cast<std::size_t>(n));
  }
  return text;
}

std::vector<std::string> Args(const std::string& scenario, long long n) {
  return {"-nosyslog_on_start", "-a", scenario, "-b", std::to_string(n)};
}

std::string Describe(int status) {
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "exit status " + std::to_string(WEXITSTATUS(status));
}

std::string Line(std::string_view body) {
  return "{\"version\":\"0.0.1\",\"body\":\"" + std::string(body) + "\",\"timestamp\":\"" + kStamp +
         "\"}\n";
}

// A file-size limit of 512 bytes (`ulimit -f 1`) on the file that standard
// output goes to: standard output holds the first 512 bytes of its lines
// (whole lines, then the one that met the limit cut there), no signal ends
// the tool, standard error (a pipe, under no limit) gets every one of its
// lines, and the exit status is the scenario's own.
TEST(FileSizeLimitTest, OutputStopsAtTheLimitAndTheRunGoesOn) {
  constexpr rlim_t kLimit = 512;
  constexpr int kCount = 40;
  std::string want_out;
  std::string want_err;
  for (int i = 0; i < kCount; ++i) {
    want_out += Line("An output message: " + std::to_string(i) + ".");
    if (i % 2 == 0) want_err += Line("A status message: " + std::to_string(i) + ".");
  }
  ASSERT_GT(want_out.size(), kLimit);

  const int file = testkit::OpenTempFile();
  ASSERT_GE(file, 0);
  ASSERT_EQ(::fcntl(file, F_SETFD, FD_CLOEXEC), 0);
  int err[2];
  ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
  const pid_t pid =
      SpawnUnderLimit(RLIMIT_FSIZE, kLimit, Args("LONG_OUTPUT_W_ERRORS", kCount), file, err[1]);
  ::close(err[1]);
  ASSERT_GT(pid, 0);
  const std::string err_text = ReadPipe(err[0]);
  ::close(err[0]);
  const int status = testkit::WaitForChild(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status);
  EXPECT_EQ(err_text, want_err);
  EXPECT_EQ(testkit::ReadAll(file), want_out.substr(0, kLimit));
  ::close(file);
}

// A message written before any scenario runs (here the refusal of
// VARNLET_TIME) meets the limit too: it is cut there, and the exit status is
// still that of the refusal, not a death by SIGXFSZ.
TEST(FileSizeLimitTest, MessagesBeforeTheScenarioAreCutNotFatal) {
  constexpr rlim_t kLimit = 16;
  const int file = testkit::OpenTempFile();
  ASSERT_GE(file, 0);
  ASSERT_EQ(::fcntl(file, F_SETFD, FD_CLOEXEC), 0);
  const pid_t pid =
      SpawnUnderLimit(RLIMIT_FSIZE, kLimit, Args("SIMPLE_OUTPUT", 1), file, file, "yesterday");
  ASSERT_GT(pid, 0);
  const int status = testkit::WaitForChild(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << Describe(status);
  EXPECT_EQ(testkit::ReadAll(file),
            std::string_view("varnlet: VARNLET_TIME=\"yesterday\"").substr(0, kLimit));
  ::close(file);
}

// Reads the line of LARGE_MESSAGE -b n from `fd` to its end and checks it
// on the way, without holding it: its members, the body's letters and its
// size. Returns what is wrong, or "".
std::string CheckLargeLine(int fd, std::int64_t n) {
  const std::string head = "{\"version\":\"0.0.1\",\"body\":\"";
  const std::string tail = std::string("\",\"timestamp\":\"") + kStamp + "\"}\n";
  const std::uint64_t size = head.size() + static_cast<std::uint64_t>(n) + tail.size();
  const auto want = [&](std::uint64_t at) {
    if (at < head.size()) return head[at];
    at -= head.size();
    if (at < static_cast<std::uint64_t>(n)) return static_cast<char>('a' + at % 26);
    return tail[at - static_cast<std::uint64_t>(n)];
  };
  std::vector<char> buf(1 << 20);
  std::uint64_t at = 0;
  for (ssize_t got; (got = ::read(fd, buf.data(), buf.size())) > 0;) {
    for (ssize_t i = 0; i < got; ++i, ++at) {
      if (at >= size) return "more than " + std::to_string(size) + " bytes";
      if (buf[static_cast<std::size_t>(i)] != want(at)) {
        return "byte " + std::to_string(at) + " is wrong";
      }
    }
  }
  if (at != size) return std::to_string(at) + " bytes of " + std::to_string(size);
  return "";
}

constexpr std::int64_t kLargest = std::int64_t{256} << 20;

// What a run of LARGE_MESSAGE left besides its standard output.
struct LargestRun {
  std::string err;
  int status = -1;  // as waitpid gives it
};

// Runs LARGE_MESSAGE with the largest body under an address-space limit of
// `limit`, hands the pipe of its standard output to `read_out` (which reads
// it to its end), then reads its standard error and waits for it.
LargestRun RunLargestUnderAddressLimit(rlim_t limit, const std::function<void(int)>& read_out) {
  LargestRun run;
  int out[2];
  int err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return run;
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return run;
  }
  const pid_t pid = SpawnUnderLimit(RLIMIT_AS, limit, Args("LARGE_MESSAGE", kLargest), out[1],
                                    err[1]);
  ::close(out[1]);
  ::close(err[1]);
  if (pid > 0) read_out(out[0]);
  ::close(out[0]);
  run.err = ReadPipe(err[0]);
  ::close(err[0]);
  if (pid > 0) run.status = testkit::WaitForChild(pid);
  return run;
}

// The largest body arrives whole under address-space limits that leave
// room for about its own size, and under none larger:
// - 1 GiB: the line, about 256 MiB, is built at about its real size, where
//   room for the worst case (six bytes a byte of the body) would not fit;
// - 384 MiB, one and a half times the body: the line is the body's only
//   copy, where a body and a line held side by side (512 MiB) would not fit.
TEST(AddressSpaceLimitTest, LargestMessageTakesAboutItsOwnSize) {
  if (testkit::kSanitizerReservesAddressSpace) {
    GTEST_SKIP() << "a sanitizer's runtime cannot start under an address-space limit";
  }
  for (const rlim_t limit : {rlim_t{1} << 30, rlim_t{384} << 20}) {
    SCOPED_TRACE(testing::Message() << "address-space limit " << (limit >> 20) << " MiB");
    std::string line_fault = "not read";
    const LargestRun run = RunLargestUnderAddressLimit(
        limit, [&](int out) { line_fault = CheckLargeLine(out, kLargest); });
    EXPECT_EQ(line_fault, "");
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << Describe(run.status);
    EXPECT_EQ(run.err, "");
  }
}

// Under a limit that leaves no room for the line at all (128 MiB for a body
// of 256 MiB), the tool says so on standard error and exits with status 1:
// no exception escapes, no abort, nothing on standard output.
TEST(AddressSpaceLimitTest, LineThatCannotBeAllocatedIsAClearFailure) {
  if (testkit::kSanitizerReservesAddressSpace) {
    GTEST_SKIP() << "a sanitizer's runtime cannot start under an address-space limit";
  }
  std::string out_text = "not read";
  const LargestRun run =
      RunLargestUnderAddressLimit(rlim_t{128} << 20, [&](int out) { out_text = ReadPipe(out); });
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << Describe(run.status);
  EXPECT_EQ(out_text, "");
  EXPECT_EQ(run.err, "LARGE_MESSAGE: -b 268435456: not enough memory for the line.\n");
}

// STDIN_ECHO reading a line that never ends (/dev/zero) under an
// address-space limit of 160 MiB refuses it as longer than the longest
// line, with status 1: it holds the line in about the longest line's size,
// not twice that, so memory does not run out first.
TEST(AddressSpaceLimitTest, EchoRefusesALineThatNeverEndsAsTooLong) {
  if (testkit::kSanitizerReservesAddressSpace) {
    GTEST_SKIP() << "a sanitizer's runtime cannot start under an address-space limit";
  }
  int out[2];
  int err[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
  const pid_t pid = SpawnUnderLimit(RLIMIT_AS, rlim_t{160} << 20, Args("STDIN_ECHO", 1), out[1],
                                    err[1], kStamp, "/dev/zero");
  ::close(out[1]);
  ::close(err[1]);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(ReadPipe(out[0]), "");
  EXPECT_EQ(ReadPipe(err[0]),
            "STDIN_ECHO: line 1 of standard input is longer than 67108864 bytes.\n");
  ::close(out[0]);
  ::close(err[0]);
  const int status = testkit::WaitForChild(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << Describe(status);
}

}  // namespace
}  // namespace tools::varnlet
