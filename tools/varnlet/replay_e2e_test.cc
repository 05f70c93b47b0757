// REPLAY run as a harness runs it: the refusals, one line each, and the
// steps as a reader sees them, one write per write step.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "orchard/testkit/child.h"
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
       "REPLAY: <dir>/a\\x0ab\\x09c.jsonl: cannot be read: No such file or directory"},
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
      {"a bad line after good ones writes nothing", "{\"out\":\"a\\n\"}\n{\"exit\":1.0}\n",
       "<dir>/t.jsonl", "REPLAY: <dir>/t.jsonl:2: \"exit\" takes an integer, not 1.0"},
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

// A transcript larger than the cap is refused without being played.
TEST(ReplayE2eTest, FileLargerThanTheCapIsRefused) {
  testkit::TempDir dir;
  std::string text = "{\"out\":\"" + std::string((64u << 20) - 8, 'a') + "\"}\n";
  testkit::WriteFile(dir / "t.jsonl", text);
  const testkit::ChildResult r = RunReplay(1, {"VARNLET_SCRIPT=" + (dir / "t.jsonl")});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "REPLAY: " + (dir / "t.jsonl") + ": larger than 67108864 bytes\n");
  EXPECT_EQ(r.status, 2);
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
       1, {"{\"a\":", "1}\r", "\n", "\xff\xc3("}, "e\xc3\xa9\n", Exited(0)},
      {"messages with the fixed time",
       "{\"message\":{\"stream\":\"stdout\",\"body\":\"b\",\"resource_body\":"
       "[{\"name\":\"R\",\"int_data\":0}]}}\n"
       "{\"message\":{\"stream\":\"stderr\",\"error_details\":{\"error\":\"E\"}}}\n",
       1, {Message("\"body\":\"b\",\"resource_body\":[{\"name\":\"R\"}],")},
       Message("\"error_details\":{\"error\":\"E\"},"), Exited(0)},
      {"-b repeats the plays", "{\"out\":\"a\"}\n{\"err\":\"b\"}\n", 3, {"a", "a", "a"}, "bbb",
       Exited(0)},
      {"-b 0 and less play once", "{\"out\":\"a\"}\n", -4, {"a"}, "", Exited(0)},
      {"exit ends the first play", "{\"out\":\"a\"}\n{\"exit\":7}\n", 3, {"a"}, "", Exited(7)},
      {"exit 255", "{\"exit\":255}\n", 1, {}, "", Exited(255)},
      {"a signal ends the run, no core", "{\"out\":\"a\"}\n{\"signal\":" + std::to_string(SIGQUIT) +
                                             "}\n",
       2, {"a"}, "", SIGQUIT},
      {"SIGTERM", "{\"signal\":" + std::to_string(SIGTERM) + "}\n", 1, {}, "",
       SIGTERM},
      {"close stdout, stderr goes on", "{\"out\":\"a\"}\n{\"close\":\"stdout\"}\n{\"out\":\"gone\"}\n"
                                       "{\"err\":\"b\"}\n",
       2, {"a"}, "bb", Exited(0)},
  };
  for (const PlayCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PacketRun run = RunWithPackets(c.transcript, c.n);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
  }
}

}  // namespace
}  // namespace tools::varnlet
