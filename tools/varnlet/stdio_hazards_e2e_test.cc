// The hazards of standard input and of block-buffered output, run as a
// harness runs them, standard output a sequenced-packet socket so that each
// write(2) of the tool arrives as one record: STDIN_ECHO's messages, one
// write each, and BUFFERED_OUTPUT's blocks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "orchard/testkit/child.h"

namespace tools::varnlet {
namespace {

namespace testkit = orchard::testkit;
using testkit::SpawnOptions;
using testkit::SpawnWithOptions;

const std::string kTool = VARNLET_BINARY;
constexpr char kStamp[] = "2021-06-01T12:00:00-07:00";
const std::vector<std::string> kFixedClock = {"TZ=America/Los_Angeles",
                                              std::string("VARNLET_TIME=") + kStamp};

// The size of BUFFERED_OUTPUT's writes, but the last.
constexpr std::size_t kBlock = 4096;

std::vector<std::string> Argv(const std::string& scenario, long long n) {
  return {kTool, "-nosyslog_on_start", "-a", scenario, "-b", std::to_string(n)};
}

// What a run left: standard output as the records of the tool's writes,
// standard error as text, the wait status, and how many bytes of standard
// input were left unread.
struct PacketRun {
  std::vector<std::string> out;
  std::string err;
  int status = -1;
  int unread = -1;
};

// Runs `-a scenario -b n` under the fixed clock with `input` as the whole
// of its standard input (a pipe, closed after it), standard output a
// sequenced-packet socket and standard error a pipe.
PacketRun RunWithPackets(const std::string& scenario, long long n, const std::string& input = "") {
  PacketRun run;
  int in[2];
  int out[2];
  int err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0 ||
      ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, out) != 0) {
    ADD_FAILURE() << "no pipes or socket pair";
    return run;
  }
  // Small inputs only: they must fit in the pipe before the tool starts.
  EXPECT_EQ(::write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(in[1]);
  const pid_t pid = SpawnWithOptions(
      Argv(scenario, n), {.in_fd = in[0], .out_fd = out[1], .err_fd = err[1], .env = kFixedClock});
  ::close(out[1]);
  ::close(err[1]);
  std::thread err_reader([&] { run.err = testkit::ReadToEnd(err[0]); });
  std::vector<char> buf(1 << 20);
  for (ssize_t got; (got = ::recv(out[0], buf.data(), buf.size(), 0)) > 0;) {
    run.out.emplace_back(buf.data(), static_cast<std::size_t>(got));
  }
  err_reader.join();
  run.status = pid > 0 ? testkit::WaitForChild(pid) : -1;
  ::ioctl(in[0], FIONREAD, &run.unread);
  for (int fd : {in[0], out[0], err[0]}) ::close(fd);
  return run;
}

bool ExitedZero(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// The line of an output message whose body member, as JSON text, is
// `body`; without a body member when it is empty, as the encoder leaves an
// empty member out.
std::string MessageLine(std::string_view body) {
  const std::string members = body.empty() ? "" : "\"body\":\"" + std::string(body) + "\",";
  return "{\"version\":\"0.0.1\"," + members + "\"timestamp\":\"" + kStamp + "\"}\n";
}

std::vector<std::string> MessageLines(const std::vector<std::string>& bodies) {
  std::vector<std::string> lines;
  for (const std::string& body : bodies) lines.push_back(MessageLine(body));
  return lines;
}

// Each line of input comes back as one message, in one write, whose body is
// the line without its line feed, written by the encoder: escapes, a NUL
// byte, bytes that are not UTF-8 as U+FFFD; an empty line is a message
// without a body; a last line without its line feed is a message too; no
// more than n lines; and n <= 0 neither writes nor reads.
TEST(StdinEchoE2eTest, EachLineComesBackAsOneMessage) {
  const struct {
    std::string input;
    long long n;
    std::vector<std::string> bodies;  // as JSON text
  } cases[] = {
      {"first\nsecond\n", 5, {"first", "second"}},
      {"first\nno line feed", 5, {"first", "no line feed"}},
      {"a\n\nb\n", 5, {"a", "", "b"}},
      {"\n", 5, {""}},
      {"tab\there \"quoted\" \\ <&>\n",
       5,
       {"tab\\there \\\"quoted\\\" \\\\ \\u003c\\u0026\\u003e"}},
      {std::string("nul \0 byte\n", 11), 5, {"nul \\u0000 byte"}},
      {"not UTF-8: \xff \xc3(\n", 5, {"not UTF-8: \\ufffd \\ufffd("}},
      {"carriage return\r\n", 5, {"carriage return\\r"}},
      {"\xc3\xa9 \xe2\x82\xac \xe2\x80\xa8\n", 5, {"\xc3\xa9 \xe2\x82\xac \\u2028"}},
      {"1\n2\n3\n4\n", 2, {"1", "2"}},
      {"1\n2\n", 2, {"1", "2"}},
      {"", 5, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input) + ", -b " + std::to_string(c.n));
    const PacketRun run = RunWithPackets("STDIN_ECHO", c.n, c.input);
    EXPECT_EQ(run.out, MessageLines(c.bodies));
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(ExitedZero(run.status)) << run.status;
  }
  for (const long long n : {0LL, -1LL}) {
    SCOPED_TRACE(n);
    const std::string input = "never read\n";
    const PacketRun run = RunWithPackets("STDIN_ECHO", n, input);
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.unread, static_cast<int>(input.size())) << "the tool read its input";
    EXPECT_TRUE(ExitedZero(run.status)) << run.status;
  }
}

// Whether a record comes on `fd` within `limit` ms (the limit only bounds
// a failing test).
bool RecordComes(int fd, int limit) {
  pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
  return ::poll(&p, 1, limit) == 1;
}

// A line comes back while the input is still open, before the next line is
// written: the tool writes as it reads, not at the end of its input.
TEST(StdinEchoE2eTest, WritesEachLineBackAsItReadsIt) {
  int in[2];
  int out[2];
  ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, out), 0);
  const pid_t pid = SpawnWithOptions(Argv("STDIN_ECHO", 10),
                                     {.in_fd = in[0], .out_fd = out[1], .env = kFixedClock});
  ::close(in[0]);
  ::close(out[1]);
  ASSERT_GT(pid, 0);
  char buf[4096];
  for (const std::string_view line : {"one\n", "two\n", "three"}) {
    SCOPED_TRACE(line);
    ASSERT_EQ(::write(in[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
    if (!line.ends_with('\n')) ::close(in[1]);  // the last line ends with the input
    ASSERT_TRUE(RecordComes(out[0], 30000)) << "no message back while the input is open";
    const ssize_t got = ::recv(out[0], buf, sizeof buf, 0);
    ASSERT_GT(got, 0);
    const std::string_view text = line.substr(0, line.find('\n'));
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(got)), MessageLine(text));
  }
  EXPECT_EQ(::recv(out[0], buf, sizeof buf, 0), 0) << "more than the lines, or no end";
  ::close(out[0]);
  EXPECT_TRUE(ExitedZero(testkit::WaitForChild(pid)));
}

// Waiting for input, the tool ends (status 0) once its reader has left,
// though the harness keeps standard input open and gives nothing more.
TEST(StdinEchoE2eTest, StopsWaitingForInputOnceItsReaderHasLeft) {
  int in[2];
  int out[2];
  ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  const pid_t pid = SpawnWithOptions(
      Argv("STDIN_ECHO", 100),
      {.in_fd = in[0], .out_fd = out[1], .err_fd = out[1], .env = kFixedClock});
  ::close(in[0]);
  ::close(out[1]);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::write(in[1], "a line\n", 7), 7);
  EXPECT_EQ(testkit::ReadLine(out[0]), MessageLine("a line"));
  ::close(out[0]);
  // A run that never ends would hang here; the test's own time limit
  // reports it.
  EXPECT_TRUE(ExitedZero(testkit::WaitForChild(pid)));
  ::close(in[1]);
}

// Standard input has no reader any more by the time the first message
// comes, so a harness that writes its input after it has started the tool
// meets EPIPE whenever it writes; the messages are LONG_OUTPUT's, one
// write each.
TEST(StdinClosedE2eTest, ClosesStandardInputBeforeItWrites) {
  constexpr int kCount = 3;
  int in[2];
  int out[2];
  ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, out), 0);
  const pid_t pid = SpawnWithOptions(Argv("STDIN_CLOSED", kCount),
                                     {.in_fd = in[0], .out_fd = out[1], .env = kFixedClock});
  ::close(in[0]);
  ::close(out[1]);
  ASSERT_GT(pid, 0);
  std::vector<std::string> records;
  char buf[4096];
  for (ssize_t got; (got = ::recv(out[0], buf, sizeof buf, 0)) > 0;) {
    if (records.empty()) {
      // A pipe without a reader polls as an error on its write end.
      pollfd p{.fd = in[1], .events = POLLOUT, .revents = 0};
      EXPECT_EQ(::poll(&p, 1, 0), 1);
      EXPECT_NE(p.revents & POLLERR, 0) << "standard input still open at the first message";
    }
    records.emplace_back(buf, static_cast<std::size_t>(got));
  }
  std::vector<std::string> bodies;
  for (int i = 0; i < kCount; ++i) bodies.push_back("An output message: " + std::to_string(i) + ".");
  EXPECT_EQ(records, MessageLines(bodies));
  ::close(in[1]);
  ::close(out[0]);
  EXPECT_TRUE(ExitedZero(testkit::WaitForChild(pid)));
}

// The bytes of LONG_OUTPUT for the same n, in writes of exactly 4096 bytes
// but the last, which holds the rest (1 to 4096 bytes), cutting lines where
// the blocks end. No write at all for n <= 0; for n = 838 the bytes are 19
// blocks exactly, so the last write is a whole block too, with no empty
// write after it.
TEST(BufferedOutputE2eTest, WritesTheBytesOfLongOutputInBlocks) {
  constexpr long long kWholeBlocks = 838;
  for (const long long n : {0LL, -1LL, 1LL, 44LL, 45LL, kWholeBlocks - 1, kWholeBlocks,
                            kWholeBlocks + 1, 3000LL}) {
    SCOPED_TRACE(n);
    const PacketRun run = RunWithPackets("BUFFERED_OUTPUT", n);
    std::string long_output;
    for (const std::string& record : RunWithPackets("LONG_OUTPUT", n).out) long_output += record;
    std::string joined;
    for (const std::string& record : run.out) joined += record;
    EXPECT_EQ(joined, long_output);
    EXPECT_EQ(run.out.size(), (long_output.size() + kBlock - 1) / kBlock);
    for (std::size_t i = 0; i < run.out.size(); ++i) {
      SCOPED_TRACE("write " + std::to_string(i));
      if (i + 1 < run.out.size()) {
        EXPECT_EQ(run.out[i].size(), kBlock);
      } else {
        EXPECT_GE(run.out[i].size(), 1U);
        EXPECT_LE(run.out[i].size(), kBlock);
      }
    }
    if (n == kWholeBlocks) {
      EXPECT_EQ(long_output.size() % kBlock, 0U);
    }
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(ExitedZero(run.status)) << run.status;
  }
}

}  // namespace
}  // namespace tools::varnlet
