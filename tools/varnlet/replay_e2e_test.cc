// REPLAY run as a harness runs it: the refusals, one line each, and the
// steps as a reader sees them, one write per write step.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "orchard/testkit/child.h"
#include "orchard/testkit/limits.h"
#include "orchard/testkit/temp.h"
#include "orchard/testkit/user.h"

namespace tools::varnlet {
namespace {

namespace testkit = orchard::testkit;

const std::string kTool = VARNLET_BINARY;
constexpr char kStamp[] = "2021-06-01T12:00:00-07:00";

// Runs `-a REPLAY -b n` with the fixed clock and `env` besides.
testkit::ChildResult RunReplay(long long n, std::vector<std::string> env) {
  env.push_back("TZ=America/Los_Angeles");
  env.push_back(std::string("VARNLET_TIME=") + kStamp);
  return testkit::RunProgram({kTool, "-nosyslog_on_start", "-a", "REPLAY", "-b", std::to_string(n)},
                             env);
}

struct RefusalCase {
  const char* name;
  std::string transcript;  // written to t.jsonl, unless `script` names another path
  std::string script;      // VARNLET_SCRIPT's value, "<dir>" standing for the directory; "unset"
  std::string line;        // the one line on standard error, "<dir>" as above
};

std::string Replace(std::string text, const std::string& dir) {
  for (std::size_t at; (at = text.find("<dir>")) != std::string::npos;) text.replace(at, 5, dir);
  return text;
}

// Every refusal writes its one line on standard error, nothing on standard
// output, and exits 2, before any step is played.
TEST(ReplayE2eTest, RefusalsWriteOneLineAndExit2) {
  const RefusalCase cases[] = {
      {"unset", "", "unset", "REPLAY: VARNLET_SCRIPT is not set: it names the transcript to play"},
      {"empty", "", "", "REPLAY: VARNLET_SCRIPT is empty: it names the transcript to play"},
      {"missing file", "", "<dir>/missing.jsonl",
       "REPLAY: <dir>/missing.jsonl: cannot be read: No such file or directory"},
      {"a directory", "", "<dir>", "REPLAY: <dir>: cannot be read: Is a directory"},
      {"a path with control characters stays one line", "", "<dir>/a\nb\tc.jsonl",
       "REPLAY: \"<dir>/a\\nb\\tc.jsonl\": cannot be read: No such file or directory"},
      {"a path with an invisible character shows it", "", "<dir>/a\u200bb.jsonl",
       "REPLAY: \"<dir>/a\\u200bb.jsonl\": cannot be read: No such file or directory"},
      {"a path with a C1 control and a byte not UTF-8 shows them", "",
       "<dir>/a\xc2\x9b"
       "2J\xff",
       "REPLAY: \"<dir>/a\\u009b2J\\xff\": cannot be read: No such file or directory"},
      {"a value with a C1 control shows it", "{\"close\":\"x\\u009by\"}\n", "<dir>/t.jsonl",
       "REPLAY: <dir>/t.jsonl:1: \"close\" takes \"stdin\", \"stdout\" or \"stderr\", not "
       "\"x\\u009by\""},
      {"not JSON", "{\"out\":\"a\"}\nhello\n", "<dir>/t.jsonl",
       "REPLAY: <dir>/t.jsonl:2: not a JSON object"},
      {"unknown step", "{\"out\":\"a\"}\n\n{\"foo\":1}\n", "<dir>/t.jsonl",
       "REPLAY: <dir>/t.jsonl:3: unknown step \"foo\""},
      {"wrong type", "{\"exit\":\"3\"}", "<dir>/t.jsonl",
       "REPLAY: <dir>/t.jsonl:1: \"exit\" takes an integer, not a string"},
      {"negative sleep", "{\"sleep_ms\":-5}", "<dir>/t.jsonl",
       "REPLAY: <dir>/t.jsonl:1: \"sleep_ms\": -5 is out of range: 0 to 3600000"},
      {"exit out of range", "{\"exit\":256}", "<dir>/t.jsonl",
       "REPLAY: <dir>/t.jsonl:1: \"exit\": 256 is out of range: 0 to 255"},
      {"signal that does not end a process", "{\"signal\":" + std::to_string(SIGCHLD) + "}",
       "<dir>/t.jsonl",
       "REPLAY: <dir>/t.jsonl:1: \"signal\": " + std::to_string(SIGCHLD) +
           " is not a signal whose default action ends a process"},
      {"a bad line after good ones writes nothing", "{\"out\":\"a\\n\"}\n{\"exit\":1.5}\n",
       "<dir>/t.jsonl", "REPLAY: <dir>/t.jsonl:2: \"exit\" takes an integer, not 1.5"},
      {"empty transcript", "", "<dir>/t.jsonl", "REPLAY: <dir>/t.jsonl: no steps"},
      {"blank lines only", "\n \n", "<dir>/t.jsonl", "REPLAY: <dir>/t.jsonl: no steps"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::TempDir dir;
    testkit::WriteFile(dir / "t.jsonl", c.transcript);
    std::vector<std::string> env;
    if (c.script != "unset") env.push_back("VARNLET_SCRIPT=" + Replace(c.script, dir.Path()));
    const testkit::ChildResult r = RunReplay(1, env);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, Replace(c.line, dir.Path()) + "\n");
    EXPECT_EQ(r.status, 2);
  }
}

// A file that cannot be read for want of permission is refused with its
// reason. Root reads a file of mode 000, so as root the tool runs as a
// temporary user of its own.
TEST(ReplayE2eTest, UnreadableFileIsRefused) {
  testkit::TempDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  const std::string file = dir / "t.jsonl";
  testkit::WriteFile(file, "{\"out\":\"a\"}\n");
  ASSERT_EQ(::chmod(file.c_str(), 0), 0);
  // A copy of the tool that any user can run, wherever the build lies.
  const std::string tool = dir / "varnlet";
  testkit::WriteFile(tool, testkit::ReadFile(kTool));
  ASSERT_EQ(::chmod(tool.c_str(), 0755), 0);
  std::optional<testkit::TempUser> user;
  if (::geteuid() == 0) {
    user.emplace();
    if (!user->Ok()) GTEST_SKIP() << "as root, and no user could be made: " << user->Error();
  }
  const testkit::ChildResult r = testkit::RunInChild([&] {
    if (user && (::setgroups(0, nullptr) != 0 || ::setgid(user->Gid()) != 0 ||
                 ::setuid(user->Uid()) != 0)) {
      std::_Exit(126);
    }
    ::setenv("VARNLET_SCRIPT", file.c_str(), 1);
    ::execl(tool.c_str(), tool.c_str(), "-nosyslog_on_start", "-a", "REPLAY", nullptr);
    std::_Exit(127);
  });
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "REPLAY: " + file + ": cannot be read: Permission denied\n");
  EXPECT_EQ(r.status, 2);
}

// Runs `-a REPLAY -b n` on `script` with the fixed clock, its address
// space limited to `limit` bytes (none for 0).
testkit::ChildResult RunReplayLimited(const std::string& script, long long n, rlim_t limit) {
  const std::string b = std::to_string(n);
  return testkit::RunInChild([&] {
    const rlimit bound{limit, limit};
    if (limit != 0 && ::setrlimit(RLIMIT_AS, &bound) != 0) std::_Exit(125);
    ::setenv("VARNLET_SCRIPT", script.c_str(), 1);
    ::setenv("TZ", "America/Los_Angeles", 1);
    ::setenv("VARNLET_TIME", kStamp, 1);
    ::execl(kTool.c_str(), kTool.c_str(), "-nosyslog_on_start", "-a", "REPLAY", "-b", b.c_str(),
            nullptr);
    std::_Exit(127);
  });
}

// The one line with an out step whose line is `size` bytes long.
std::string OutLineOfSize(std::size_t size) {
  return "{\"out\":\"" + std::string(size - 10, 'a') + "\"}";
}

// A line is read whole up to the cap, 64 MiB, and refused one byte past it
// before anything is written; the file as a whole has no cap.
TEST(ReplayE2eTest, ALineUpToTheCapPlaysAndOneBytePastItIsRefused) {
  testkit::TempDir dir;
  const std::string script = dir / "t.jsonl";
  constexpr std::size_t kCap = std::size_t{64} << 20;
  testkit::WriteFile(script, "{\"out\":\"x\"}\n" + OutLineOfSize(kCap) + "\n");
  testkit::ChildResult r = RunReplayLimited(script, 1, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.size(), 1 + kCap - 10);

  testkit::WriteFile(script, "{\"out\":\"x\"}\n" + OutLineOfSize(kCap + 1) + "\n");
  r = RunReplayLimited(script, 1, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "REPLAY: " + script + ":2: a line longer than 67108864 bytes\n");
  EXPECT_EQ(r.status, 2);
}

// A transcript far larger than its longest line (70 MiB of 1 MiB writes)
// plays whole, every time, with memory for a few lines: under a 384 MiB
// address space, and twice.
TEST(ReplayE2eTest, ATranscriptLargerThanMemoryForItPlaysWhole) {
  if (testkit::kSanitizerReservesAddressSpace) {
    GTEST_SKIP() << "a sanitizer's runtime cannot start under an address-space limit";
  }
  testkit::TempDir dir;
  const std::string script = dir / "t.jsonl";
  std::string text;
  for (int i = 0; i < 70; ++i) text += OutLineOfSize(1 << 20) + "\n";
  text += "{\"exit\":3}\n";
  testkit::WriteFile(script, text);
  const testkit::ChildResult r = RunReplayLimited(script, 2, rlim_t{384} << 20);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 3);  // the exit step ends the first play
  EXPECT_EQ(r.out.size(), 70 * ((std::size_t{1} << 20) - 10));
}

// Blank lines cost nothing: 64 MiB of them and one step play under a 384
// MiB address space.
TEST(ReplayE2eTest, BlankLinesCostNoMemory) {
  if (testkit::kSanitizerReservesAddressSpace) {
    GTEST_SKIP() << "a sanitizer's runtime cannot start under an address-space limit";
  }
  testkit::TempDir dir;
  const std::string script = dir / "t.jsonl";
  testkit::WriteFile(script, std::string(std::size_t{64} << 20, '\n') + "{\"out\":\"end\"}\n");
  const testkit::ChildResult r = RunReplayLimited(script, 1, rlim_t{384} << 20);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "end");
  EXPECT_EQ(r.status, 0);
}

// A message whose line takes more memory than there is (a 64 MiB body of
// '<', six bytes each once escaped) gives one line and status 1, as
// LARGE_MESSAGE does, instead of an abort.
TEST(ReplayE2eTest, AMessageWithoutMemoryForItsLineIsOneLine) {
  if (testkit::kSanitizerReservesAddressSpace) {
    GTEST_SKIP() << "a sanitizer's runtime cannot start under an address-space limit";
  }
  testkit::TempDir dir;
  const std::string script = dir / "t.jsonl";
  testkit::WriteFile(script, "{\"message\":{\"stream\":\"stdout\",\"body\":\"" +
                                 std::string((std::size_t{64} << 20) - 100, '<') + "\"}}\n");
  const testkit::ChildResult r = RunReplayLimited(script, 1, rlim_t{384} << 20);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "REPLAY: " + script + ": not enough memory for the line.\n");
  EXPECT_EQ(r.status, 1);

  // So does a line that cannot be read for want of memory, naming it.
  const testkit::ChildResult zero = RunReplayLimited("/dev/zero", 1, rlim_t{150} << 20);
  EXPECT_EQ(zero.out, "");
  EXPECT_EQ(zero.err, "REPLAY: /dev/zero:1: not enough memory for the line.\n");
  EXPECT_EQ(zero.status, 1);

  // A later line is named by its own number, not the one read before it.
  testkit::WriteFile(script, "{\"out\":\"a\"}\n" + OutLineOfSize(std::size_t{60} << 20) + "\n");
  const testkit::ChildResult second = RunReplayLimited(script, 1, rlim_t{100} << 20);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "REPLAY: " + script + ":2: not enough memory for the line.\n");
  EXPECT_EQ(second.status, 1);
}

// Message steps count to the memory the kept steps take: 80 messages of a
// 1 MiB body each play under a 64 MiB address space, the file read again
// rather than kept.
TEST(ReplayE2eTest, MessagesCountToTheMemoryKeptBetweenPasses) {
  if (testkit::kSanitizerReservesAddressSpace) {
    GTEST_SKIP() << "a sanitizer's runtime cannot start under an address-space limit";
  }
  testkit::TempDir dir;
  const std::string script = dir / "t.jsonl";
  const std::string line =
      "{\"message\":{\"stream\":\"stdout\",\"body\":\"" + std::string(1 << 20, 'b') + "\"}}\n";
  std::string text;
  for (int i = 0; i < 80; ++i) text += line;
  testkit::WriteFile(script, text);
  const testkit::ChildResult r = RunReplayLimited(script, 1, rlim_t{64} << 20);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 80);
}

// A pipe cannot be read twice, so its steps are kept whole: when they use
// the memory up, the one line says so rather than blame a short line,
// under a small limit as under a larger one.
TEST(ReplayE2eTest, StepsOfAPipeThatUseTheMemoryUpAreNamed) {
  if (testkit::kSanitizerReservesAddressSpace) {
    GTEST_SKIP() << "a sanitizer's runtime cannot start under an address-space limit";
  }
  for (const rlim_t limit : {rlim_t{16} << 20, rlim_t{64} << 20}) {
    SCOPED_TRACE(limit);
    const testkit::ChildResult r = testkit::RunInChild([&] {
      int fds[2];
      if (::pipe(fds) != 0) std::_Exit(124);
      if (const pid_t writer = ::fork(); writer == 0) {
        // 80 MiB of pauses, 4.5 million steps: far more than 64 MiB once kept.
        ::close(fds[0]);
        std::string chunk;
        for (int i = 0; i < 4096; ++i) chunk += "{\"sleep_ms\":0}\n";
        for (int i = 0; i < 1400; ++i) {
          if (::write(fds[1], chunk.data(), chunk.size()) < 0) std::_Exit(0);
        }
        std::_Exit(0);
      }
      ::dup2(fds[0], 0);
      ::close(fds[0]);
      ::close(fds[1]);
      const rlimit bound{limit, limit};
      if (::setrlimit(RLIMIT_AS, &bound) != 0) std::_Exit(125);
      ::setenv("VARNLET_SCRIPT", "/dev/stdin", 1);
      ::execl(kTool.c_str(), kTool.c_str(), "-nosyslog_on_start", "-a", "REPLAY", nullptr);
      std::_Exit(127);
    });
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("REPLAY: /dev/stdin:")) << r.err;
    EXPECT_TRUE(r.err.ends_with(
        ": not enough memory to keep the steps: a file that cannot be read twice is kept whole.\n"))
        << r.err;
    EXPECT_EQ(r.status, 1);
  }
}

// A small file with too little memory to keep its steps between the
// checking pass and the play still plays, reading the file again (20 MiB
// of 1 KiB writes under a 24 MiB address space); a line too large for the
// memory gives the one line and status 1, never an abort.
TEST(ReplayE2eTest, WithoutMemoryToKeepTheStepsTheFileIsReadAgain) {
  if (testkit::kSanitizerReservesAddressSpace) {
    GTEST_SKIP() << "a sanitizer's runtime cannot start under an address-space limit";
  }
  testkit::TempDir dir;
  const std::string script = dir / "t.jsonl";
  std::string text;
  for (int i = 0; i < 20 << 10; ++i) text += OutLineOfSize(1 << 10) + "\n";
  testkit::WriteFile(script, text);
  testkit::ChildResult r = RunReplayLimited(script, 1, rlim_t{24} << 20);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.size(), std::size_t{20 << 10} * ((1 << 10) - 10));

  testkit::WriteFile(script, OutLineOfSize(std::size_t{20} << 20) + "\n");
  r = RunReplayLimited(script, 1, rlim_t{30} << 20);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "REPLAY: " + script + ":1: not enough memory for the line.\n");
  EXPECT_EQ(r.status, 1);
}

// A message whose resources would take more memory once parsed than a
// line is given (a million empty ones, 3 MB of text) fails as a line there
// is no memory for: one line, status 1, nothing written.
TEST(ReplayE2eTest, AMessageOfTooManyResourcesIsOneLine) {
  testkit::TempDir dir;
  const std::string script = dir / "t.jsonl";
  std::string line = "{\"out\":\"a\"}\n{\"message\":{\"stream\":\"stdout\",\"resource_body\":[{}";
  for (int i = 1; i < 1000000; ++i) line += ",{}";
  testkit::WriteFile(script, line + "]}}\n");
  const testkit::ChildResult r = RunReplayLimited(script, 1, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "REPLAY: " + script +
                       ":2: \"resource_body\" takes more than 67108864 bytes once parsed\n");
  EXPECT_EQ(r.status, 1);
}

// A transcript that another process truncates while it is read gives a
// refusal or the steps that were read, never a signal (the file was once
// mapped, and a page past the new end killed the process).
TEST(ReplayE2eTest, ATranscriptTruncatedWhileReadIsNeverASignal) {
  testkit::TempDir dir;
  const std::string script = dir / "t.jsonl";
  std::string text;
  for (int i = 0; i < 60; ++i) text += OutLineOfSize(1 << 20) + "\n";
  for (const int delay_ms : {0, 2, 10, 40}) {
    SCOPED_TRACE(delay_ms);
    testkit::WriteFile(script, text);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(null, 0);
    const pid_t pid = testkit::SpawnProgram({kTool, "-nosyslog_on_start", "-a", "REPLAY"}, null,
                                            null, {"VARNLET_SCRIPT=" + script});
    ::close(null);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    ASSERT_EQ(::truncate(script.c_str(), 1000), 0);
    const int status = testkit::WaitForChild(pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 2) << status;
  }
}

// Once no stream has a reader, the play stops, pauses included, and the run
// ends as the transcript ends: `... 2>&1 | head -1` ends with the pipeline.
TEST(ReplayE2eTest, PlayingStopsWhenEveryReaderHasLeft) {
  struct Case {
    const char* name;
    std::string transcript;
    long long n;
    int status;
  };
  const Case cases[] = {
      {"writes repeated without end", "{\"out\":\"a line\\n\"}\n", 1000000000, 0},
      {"an hour's pause", "{\"out\":\"a line\\n\"}\n{\"sleep_ms\":3600000}\n{\"exit\":3}\n", 1, 3},
      {"a pause between writes to stderr", "{\"err\":\"a line\\n\"}\n{\"sleep_ms\":200}\n", 1000000,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::TempDir dir;
    testkit::WriteFile(dir / "t.jsonl", c.transcript);
    int both[2];
    ASSERT_EQ(::pipe2(both, O_CLOEXEC), 0);
    const pid_t pid = testkit::SpawnProgram(
        {kTool, "-nosyslog_on_start", "-a", "REPLAY", "-b", std::to_string(c.n)}, both[1], both[1],
        {"VARNLET_SCRIPT=" + (dir / "t.jsonl")});
    ::close(both[1]);
    ASSERT_GT(pid, 0);
    char first[7];
    ASSERT_EQ(::read(both[0], first, sizeof first), 7);
    ::close(both[0]);
    // A run that never ends would hang here; the test's own time limit
    // reports it.
    const int status = testkit::WaitForChild(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << status;
  }
}

// What a reader saw: standard output as the writes that carried it (a
// sequenced-packet socket keeps their boundaries), standard error as text,
// and the wait status.
struct PacketRun {
  std::vector<std::string> out;
  std::string err;
  int status = -1;
};

PacketRun RunWithPackets(const std::string& transcript, long long n) {
  PacketRun run;
  testkit::TempDir dir;
  testkit::WriteFile(dir / "t.jsonl", transcript);
  int out[2];
  int err[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, out) != 0 ||
      ::pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no socket pair or pipe";
    return run;
  }
  const pid_t pid = testkit::SpawnProgram(
      {kTool, "-nosyslog_on_start", "-a", "REPLAY", "-b", std::to_string(n)}, out[1], err[1],
      {"TZ=America/Los_Angeles", std::string("VARNLET_TIME=") + kStamp,
       "VARNLET_SCRIPT=" + (dir / "t.jsonl")});
  ::close(out[1]);
  ::close(err[1]);
  std::thread err_reader([&] {
    char chunk[4096];
    for (ssize_t got; (got = ::read(err[0], chunk, sizeof chunk)) > 0;) {
      run.err.append(chunk, static_cast<std::size_t>(got));
    }
  });
  std::vector<char> buf(1 << 20);
  for (ssize_t got; (got = ::recv(out[0], buf.data(), buf.size(), 0)) > 0;) {
    run.out.emplace_back(buf.data(), static_cast<std::size_t>(got));
  }
  err_reader.join();
  ::close(out[0]);
  ::close(err[0]);
  run.status = pid > 0 ? testkit::WaitForChild(pid) : -1;
  return run;
}

std::string Message(const std::string& members) {
  return "{\"version\":\"0.0.1\"," + members + "\"timestamp\":\"" + kStamp + "\"}\n";
}

struct PlayCase {
  const char* name;
  std::string transcript;
  long long n;
  std::vector<std::string> out;  // each write on standard output
  std::string err;
  int status;  // the wait status, as W_EXITCODE or the signal
};

int Exited(int code) { return code << 8; }

// Each write step is one write on its stream, byte for byte; message steps
// are messages with the fixed time; the run ends as the transcript says,
// after -b plays.
TEST(ReplayE2eTest, StepsReachTheReaderAsWritten) {
  const PlayCase cases[] = {
      {"writes, one each, split lines and bytes that are not UTF-8",
       "{\"out\":\"{\\\"a\\\":\"}\n{\"out\":\"1}\\r\"}\n{\"sleep_ms\":5}\n{\"out\":\"\\n\"}\n"
       "{\"out_base64\":\"/8Mo\"}\n{\"err\":\"e\\u00e9\\n\"}\n",
       1,
       {"{\"a\":", "1}\r", "\n", "\xff\xc3("},
       "e\xc3\xa9\n",
       Exited(0)},
      {"messages with the fixed time",
       "{\"message\":{\"stream\":\"stdout\",\"body\":\"b\",\"resource_body\":"
       "[{\"name\":\"R\",\"int_data\":0}]}}\n"
       "{\"message\":{\"stream\":\"stderr\",\"error_details\":{\"error\":\"E\"}}}\n",
       1,
       {Message("\"body\":\"b\",\"resource_body\":[{\"name\":\"R\"}],")},
       Message("\"error_details\":{\"error\":\"E\"},"),
       Exited(0)},
      {"-b repeats the plays",
       "{\"out\":\"a\"}\n{\"err\":\"b\"}\n",
       3,
       {"a", "a", "a"},
       "bbb",
       Exited(0)},
      {"-b 0 and less play once", "{\"out\":\"a\"}\n", -4, {"a"}, "", Exited(0)},
      {"exit ends the first play", "{\"out\":\"a\"}\n{\"exit\":7}\n", 3, {"a"}, "", Exited(7)},
      {"exit 255", "{\"exit\":255}\n", 1, {}, "", Exited(255)},
      {"a signal ends the run, no core",
       "{\"out\":\"a\"}\n{\"signal\":" + std::to_string(SIGQUIT) + "}\n",
       2,
       {"a"},
       "",
       SIGQUIT},
      {"SIGTERM", "{\"signal\":" + std::to_string(SIGTERM) + "}\n", 1, {}, "", SIGTERM},
      {"close stdout, stderr goes on",
       "{\"out\":\"a\"}\n{\"close\":\"stdout\"}\n{\"out\":\"gone\"}\n"
       "{\"err\":\"b\"}\n",
       2,
       {"a"},
       "bb",
       Exited(0)},
  };
  for (const PlayCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PacketRun run = RunWithPackets(c.transcript, c.n);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
  }
}

// Starts REPLAY of `transcript` (a file in `dir`) with standard input on
// `in_fd` (-1: no descriptor 0 at all), and standard output and standard
// error on `out_fd` and `err_fd`. Returns the pid, or -1.
pid_t SpawnReplay(const testkit::TempDir& dir, const std::string& transcript, int in_fd,
                  int out_fd, int err_fd) {
  testkit::WriteFile(dir / "t.jsonl", transcript);
  testkit::SpawnOptions options;
  options.in_fd = in_fd;
  options.no_stdin = in_fd < 0;
  options.out_fd = out_fd;
  options.err_fd = err_fd;
  options.env = {"VARNLET_SCRIPT=" + (dir / "t.jsonl")};
  return testkit::SpawnWithOptions({kTool, "-nosyslog_on_start", "-a", "REPLAY"}, options);
}

// Reads from `fd` until `want` bytes came or the stream ended.
std::string ReadBytes(int fd, std::size_t want) {
  std::string text(want, '\0');
  std::size_t have = 0;
  while (have < want) {
    const ssize_t got = ::read(fd, text.data() + have, want - have);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  text.resize(have);
  return text;
}

// Whether `fd` has nothing to read yet and has not ended, `ms` after asked.
bool Quiet(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, ms) == 0;
}

// Read steps take the bytes they say from standard input and no more (the
// input a file, so its offset shows what was read), and end early at the
// end of input; close makes the reads that follow see the end at once.
TEST(ReplayE2eTest, ReadStepsTakeTheirBytesOfStandardInput) {
  struct Case {
    const char* name;
    std::string transcript;
    off_t offset;  // where standard input stands afterwards
  };
  const Case cases[] = {
      {"read 0 reads nothing", "{\"read\":0}\n{\"out\":\"x\"}\n", 0},
      {"read 5", "{\"read\":5}\n{\"out\":\"x\"}\n", 5},
      {"reads add up", "{\"read\":2}\n{\"read\":3}\n{\"out\":\"x\"}\n", 5},
      {"read all", "{\"read\":\"all\"}\n{\"out\":\"x\"}\n", 40000},
      {"more than there is ends at the end of input",
       "{\"read\":9007199254740991}\n{\"out\":\"x\"}\n", 40000},
      {"reads after close see the end at once",
       "{\"read\":1}\n{\"close\":\"stdin\"}\n{\"read\":\"all\"}\n{\"out\":\"x\"}\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::TempDir dir;
    testkit::WriteFile(dir / "input", std::string(40000, 'i'));
    const int in = ::open((dir / "input").c_str(), O_RDONLY | O_CLOEXEC);
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    const pid_t pid = SpawnReplay(dir, c.transcript, in, out[1], out[1]);
    ::close(out[1]);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(testkit::ReadToEnd(out[0]), "x");
    ::close(out[0]);
    EXPECT_EQ(testkit::WaitForChild(pid), 0);
    EXPECT_EQ(::lseek(in, 0, SEEK_CUR), c.offset);
    ::close(in);
  }
}

// A read step waits for its bytes: the write after it comes only once the
// harness gave them, through a pipe that blocks or one it made
// non-blocking (read then fails with EAGAIN until the bytes come, which
// is no end of input). Without descriptor 0 a read is at its end at once.
TEST(ReplayE2eTest, AReadWaitsForItsBytes) {
  for (const bool nonblocking : {false, true}) {
    SCOPED_TRACE(nonblocking ? "non-blocking" : "blocking");
    testkit::TempDir dir;
    int in[2];
    int out[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    if (nonblocking) {
      ASSERT_EQ(::fcntl(in[0], F_SETFL, O_NONBLOCK), 0);
    }
    const pid_t pid = SpawnReplay(
        dir, "{\"read\":4}\n{\"out\":\"got 4\\n\"}\n{\"read\":\"all\"}\n{\"out\":\"end\\n\"}\n",
        in[0], out[1], out[1]);
    ::close(in[0]);
    ::close(out[1]);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::write(in[1], "abc", 3), 3);
    EXPECT_TRUE(Quiet(out[0], 100));
    ASSERT_EQ(::write(in[1], "d", 1), 1);
    EXPECT_EQ(ReadBytes(out[0], 6), "got 4\n");
    ASSERT_EQ(::write(in[1], "more", 4), 4);
    EXPECT_TRUE(Quiet(out[0], 50));
    ::close(in[1]);
    EXPECT_EQ(testkit::ReadToEnd(out[0]), "end\n");
    ::close(out[0]);
    EXPECT_EQ(testkit::WaitForChild(pid), 0);
  }
  testkit::TempDir dir;
  int out[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  const pid_t pid = SpawnReplay(dir, "{\"read\":\"all\"}\n{\"read\":3}\n{\"out\":\"x\"}\n", -1,
                                out[1], out[1]);
  ::close(out[1]);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(testkit::ReadToEnd(out[0]), "x");
  ::close(out[0]);
  EXPECT_EQ(testkit::WaitForChild(pid), 0);
}

// A read that waits for input stops, as a pause does, once no stream has
// a reader: the run ends as the transcript ends, though the harness keeps
// standard input open and gives nothing.
TEST(ReplayE2eTest, AReadStopsWhenEveryReaderHasLeft) {
  testkit::TempDir dir;
  int in[2];
  int out[2];
  ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  const pid_t pid = SpawnReplay(dir, "{\"out\":\"a line\\n\"}\n{\"read\":\"all\"}\n{\"exit\":3}\n",
                                in[0], out[1], out[1]);
  ::close(in[0]);
  ::close(out[1]);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(ReadBytes(out[0], 7), "a line\n");
  ::close(out[0]);
  // A run that never ends would hang here; the test's own time limit
  // reports it.
  EXPECT_EQ(testkit::WaitForChild(pid), Exited(3));
  ::close(in[1]);
}

// Closing standard input closes the harness's pipe: its next write fails
// with EPIPE while the tool runs on, with /dev/null in the place of
// descriptor 0.
TEST(ReplayE2eTest, ClosingStandardInputBreaksTheHarnessPipe) {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction old = {};
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &old), 0);
  testkit::TempDir dir;
  int in[2];
  int out[2];
  ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  const pid_t pid = SpawnReplay(
      dir, "{\"close\":\"stdin\"}\n{\"out\":\"closed\\n\"}\n{\"sleep_ms\":3600000}\n", in[0],
      out[1], out[1]);
  ::close(in[0]);
  ::close(out[1]);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(ReadBytes(out[0], 7), "closed\n");
  errno = 0;
  EXPECT_EQ(::write(in[1], "late", 4), -1);
  EXPECT_EQ(errno, EPIPE);
  char target[64] = {};
  const std::string link = "/proc/" + std::to_string(pid) + "/fd/0";
  EXPECT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "/dev/null");
  // The reader leaves, and the pause ends with it.
  ::close(out[0]);
  ::close(in[1]);
  EXPECT_EQ(testkit::WaitForChild(pid), 0);
  ::sigaction(SIGPIPE, &old, nullptr);
}

// With a hold after the ending, the status comes at once and the streams'
// end at least the hold later: the harness that waits for the status
// first finds the streams still open, for an exit as for a signal.
TEST(ReplayE2eTest, AHoldKeepsTheStreamsOpenAfterTheStatus) {
  struct Case {
    const char* name;
    std::string ending;
    int status;
  };
  const Case cases[] = {
      {"exit 3", "{\"exit\":3}", Exited(3)},
      {"SIGTERM", "{\"signal\":" + std::to_string(SIGTERM) + "}", SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::TempDir dir;
    int out[2];
    int err[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = SpawnReplay(dir, "{\"out\":\"a\\n\"}\n" + c.ending + "\n{\"hold_ms\":500}\n",
                                  -1, out[1], err[1]);
    ::close(out[1]);
    ::close(err[1]);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(ReadBytes(out[0], 2), "a\n");
    EXPECT_EQ(testkit::WaitForChild(pid), c.status);
    // Both streams are still held once the status is in.
    EXPECT_TRUE(Quiet(out[0], 0));
    EXPECT_TRUE(Quiet(err[0], 0));
    EXPECT_EQ(testkit::ReadToEnd(out[0]), "");
    EXPECT_EQ(testkit::ReadToEnd(err[0]), "");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    ::close(out[0]);
    ::close(err[0]);
  }
}

}  // namespace
}  // namespace tools::varnlet
