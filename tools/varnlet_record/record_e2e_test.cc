// varnlet-record run as a harness author runs it: usage errors and --help;
// targets it refuses and earlier transcripts it leaves alone when a
// recording fails or is killed; closed standard descriptors, inherited
// signal dispositions and signals; and recordings (of the tool's own
// scenarios, of large output) that, replayed by REPLAY, give the same bytes
// on each stream and the same ending, with the pauses kept.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "orchard/platform/io/pipe.h"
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

// Starts `argv` with its stream `fd` (standard output or standard error) on
// a new pipe and the other on /dev/null, with `env` added to the
// environment. Leaves the pipe's read end in pipe_fds[0], for the caller to
// close, and -1 in pipe_fds[1]. Returns the pid, or -1 when the pipe or the
// program could not be had.
pid_t SpawnWithOnePipe(const std::vector<std::string>& argv, int fd, int (&pipe_fds)[2],
                       const std::vector<std::string>& env = {}) {
  pipe_fds[0] = pipe_fds[1] = -1;
  if (!orchard::platform::io::OpenPipe(pipe_fds, orchard::platform::io::kPipeCloseOnExec)) {
    return -1;
  }
  testkit::SpawnOptions options;
  (fd == STDOUT_FILENO ? options.out_fd : options.err_fd) = pipe_fds[1];
  options.env = env;
  const pid_t pid = testkit::SpawnWithOptions(argv, options);
  ::close(pipe_fds[1]);
  pipe_fds[1] = -1;
  return pid;
}

// Output of any size and kind (NUL bytes, which JSON escapes to six bytes
// each, line feeds, random bytes) is recorded in a transcript that replays
// it byte for byte, base64 keeping the transcript within 4/3 of it.
TEST(RecordE2eTest, LargeOutputReplaysByteForByte) {
  testkit::TempDir dir;
  const std::string file = dir / "t.jsonl";
  const testkit::ChildResult recorded = testkit::RunProgram(
      {kRecord, "-o", file, "--", "sh", "-c",
       "head -c 11M /dev/zero; yes | head -c 5000000; head -c 5000000 /dev/urandom >&2"});
  ASSERT_EQ(recorded.status, 0) << recorded.err.substr(0, 200);
  ASSERT_EQ(recorded.out.size(), 11u * 1024 * 1024 + 5000000);
  ASSERT_EQ(recorded.err.size(), 5000000u);
  const std::size_t bytes = recorded.out.size() + recorded.err.size();
  EXPECT_LE(testkit::ReadFile(file).size(), bytes / 3 * 4 + bytes / 1000);
  const testkit::ChildResult replayed = testkit::RunProgram(
      {kTool, "-nosyslog_on_start", "-a", "REPLAY"}, {"VARNLET_SCRIPT=" + file});
  EXPECT_EQ(replayed.status, 0) << replayed.err.substr(0, 200);
  EXPECT_TRUE(replayed.out == recorded.out);
  EXPECT_TRUE(replayed.err == recorded.err);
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
      {"empty -o", {"-o", "", "--", "true"}, "-o FILE is empty: " + usage},
      {"empty --output=", {"--output=", "--", "true"}, "-o FILE is empty: " + usage},
      {"empty command", {"-o", "<file>", "--", ""}, "cannot run \"\": No such file or directory"},
      {"command with a blank edge",
       {"-o", "<file>", "--", " "},
       "cannot run \" \": No such file or directory"},
      {"no command", {"-o", "<file>"}, "no command: " + usage},
      {"no command after --", {"-o", "<file>", "--"}, "no command: " + usage},
      {"unknown option", {"-x", "-o", "<file>", "--", "true"}, "unknown option -x: " + usage},
      {"unknown option with a line feed",
       {"-o", "<file>", "-\nfoo", "--", "true"},
       "unknown option \"-\\nfoo\": " + usage},
      {"unknown option with an escape sequence",
       {"--output\x1b[31m"},
       "unknown option \"--output\\x1b[31m\": " + usage},
      {"command not found",
       {"-o", "<file>", "--", "no-such-command-here"},
       "cannot run no-such-command-here: No such file or directory"},
      {"not a program",
       {"-o", "<file>", "--", "/dev/null"},
       "cannot run /dev/null: Permission denied"},
      {"file in no directory",
       {"-o", "/nonexistent/t.jsonl", "--", "true"},
       "/nonexistent/t.jsonl: cannot be written: No such file or directory"},
      {"control bytes shown",
       {"-o", "/nonexistent/a\nb\x01", "--", "true"},
       "\"/nonexistent/a\\nb\\x01\": cannot be written: No such file or directory"},
      {"command with a tab",
       {"-o", "<file>", "--", "no-such\tcommand"},
       "cannot run \"no-such\\tcommand\": No such file or directory"},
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
    EXPECT_EQ(testkit::DirNames(dir.Path()), std::vector<std::string>{});
  }
}

// -h and --help print the usage and what the recorder does on standard
// output, and exit 0, recording nothing.
TEST(RecordE2eTest, HelpPrintsTheUsage) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"-h"}, {"--help"}, {"-o", "t.jsonl", "--help"}}) {
    SCOPED_TRACE(args.back());
    testkit::TempDir dir;
    std::vector<std::string> argv = {kRecord};
    for (const std::string& a : args) argv.push_back(a == "t.jsonl" ? dir / a : a);
    const testkit::ChildResult r = testkit::RunProgram(argv);
    EXPECT_TRUE(r.out.starts_with("usage: varnlet-record -o FILE -- COMMAND [ARG...]\n")) << r.out;
    EXPECT_NE(r.out.find("  -h, --help "), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(testkit::DirNames(dir.Path()), std::vector<std::string>{});
  }
}

// The command starts with the signal dispositions the recorder had: one its
// parent set to ignored (nohup, trap '' HUP) stays ignored, one left at its
// default action keeps it, whatever the recorder does with it for itself.
TEST(RecordE2eTest, CommandKeepsTheDispositionsOfTheRecordersParent) {
  for (const std::string signal : {"HUP", "INT", "TERM", "PIPE", "XFSZ"}) {
    for (const bool ignored : {true, false}) {
      SCOPED_TRACE(signal + (ignored ? " ignored" : " default"));
      testkit::TempDir dir;
      const std::string file = dir / "t.jsonl";
      const std::string trap = ignored ? "trap '' " + signal + "; " : "";
      const testkit::ChildResult r = testkit::RunProgram(
          {"sh", "-c", trap + "exec \"$0\" -o \"$1\" -- sh -c 'kill -" + signal + " $$; echo alive'",
           kRecord, file});
      EXPECT_EQ(r.out, ignored ? "alive\n" : "");
      EXPECT_EQ(r.status, ignored ? 0 : 128 + (signal == "HUP"    ? SIGHUP
                                               : signal == "INT"  ? SIGINT
                                               : signal == "TERM" ? SIGTERM
                                               : signal == "PIPE" ? SIGPIPE
                                                                  : SIGXFSZ));
    }
  }
}

// A recorder whose parent left SIGCHLD ignored still learns how the command
// ended (an ignored SIGCHLD would have the system reap it unseen), and the
// command starts with SIGCHLD ignored, as it would have without the
// recorder.
TEST(RecordE2eTest, IgnoredSigchldStillRecordsTheEnding) {
  struct Case {
    std::vector<std::string> command;
    int status;
    transcript::StepKind last;
    int number;
  };
  const Case cases[] = {
      {{"sh", "-c", "echo hi; exit 7"}, 7, transcript::StepKind::kExit, 7},
      {{"sh", "-c", "kill -TERM $$"}, 128 + SIGTERM, transcript::StepKind::kSignal, SIGTERM},
      {{"grep", "SigIgn", "/proc/self/status"}, 0, transcript::StepKind::kExit, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.back());
    testkit::TempDir dir;
    const std::string file = dir / "t.jsonl";
    std::vector<std::string> words = {kRecord, "-o", file, "--"};
    words.insert(words.end(), c.command.begin(), c.command.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const testkit::ChildResult r = testkit::RunInChild([&] {
      std::signal(SIGCHLD, SIG_IGN);
      ::execv(argv[0], argv.data());
    });
    EXPECT_EQ(r.status, c.status) << r.err;
    transcript::Transcript t;
    ASSERT_FALSE(transcript::Parse(testkit::ReadFile(file), t)) << testkit::ReadFile(file);
    EXPECT_EQ(t.steps.back().kind, c.last);
    EXPECT_EQ(t.steps.back().number, c.number);
    if (c.command[0] == "grep") {
      ASSERT_TRUE(r.out.starts_with("SigIgn:\t")) << r.out;
      const std::uint64_t ignored = std::stoull(r.out.substr(8, 16), nullptr, 16);
      EXPECT_NE(ignored & (std::uint64_t{1} << (SIGCHLD - 1)), 0U) << r.out;
    }
  }
}

// A signal to the recorder after the command ended, while a descendant
// still holds its streams, ends the wait: the recording ends with the
// command's own ending, and replays.
TEST(RecordE2eTest, SigtermEndsTheWaitForADescendantHoldingTheStreams) {
  testkit::TempDir dir;
  const std::string file = dir / "t.jsonl";
  int out[2];
  // The descendant would tick for ten seconds; a recorder that waits it out
  // passes all hundred ticks on. The command writes its pid and ends.
  const pid_t pid = SpawnWithOnePipe(
      {kRecord, "-o", file, "--", "sh", "-c",
       "(i=0; while [ $i -lt 100 ]; do sleep 0.1; echo tick; i=$((i+1)); done) & echo $$"},
      STDOUT_FILENO, out);
  ASSERT_GT(pid, 0);
  std::string seen = ReadUntil(out[0], "\n");
  const std::string command_pid = seen.substr(0, seen.find('\n'));
  // Until the command has ended (a zombie, or reaped by the recorder).
  for (int i = 0; i < 1000; ++i) {
    const std::string stat = testkit::ReadFile("/proc/" + command_pid + "/stat");
    if (stat == "<none>" || stat.find(") Z ") != std::string::npos) break;
    ::usleep(10000);
  }
  ::kill(pid, SIGTERM);
  const int status = testkit::WaitForChild(pid);
  seen += ReadUntil(out[0], "never");
  ::close(out[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::size_t ticks = 0;
  for (std::size_t at = seen.find("tick"); at != std::string::npos; at = seen.find("tick", at + 1)) {
    ++ticks;
  }
  EXPECT_LT(ticks, 100U) << seen;
  const testkit::ChildResult replayed = testkit::RunProgram(
      {kTool, "-nosyslog_on_start", "-a", "REPLAY"}, {"VARNLET_SCRIPT=" + file});
  EXPECT_EQ(replayed.out, seen);
  EXPECT_EQ(replayed.status, 0);
}

// A target that is not a regular file is refused before the command starts
// (which would leave a file behind), without waiting for a FIFO's reader,
// and it stays where it was.
TEST(RecordE2eTest, TargetThatIsNotARegularFileIsRefusedAndKept) {
  testkit::TempDir dir;
  const std::string regular = dir / "regular";
  testkit::WriteFile(regular, "x");
  ASSERT_EQ(::mkdir((dir / "dir").c_str(), 0755), 0);
  ASSERT_EQ(::symlink(regular.c_str(), (dir / "link").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  struct Case {
    std::string name;
    std::string why;
    mode_t type;
  };
  std::vector<Case> cases = {{"dir", "a directory", S_IFDIR},
                             {"link", "a symbolic link", S_IFLNK},
                             {"fifo", "a FIFO", S_IFIFO}};
  // A copy of /dev/null's node: a mistyped command recorded to it must not
  // delete it.
  if (::mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    cases.push_back({"null", "a character device", S_IFCHR});
  } else {
    std::cout << "no device node case: mknod is not permitted here\n";
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = dir / c.name;
    for (const std::string& command : {dir / "no-such-command", std::string("touch")}) {
      const testkit::ChildResult r =
          testkit::RunProgram({kRecord, "-o", target, "--", command, dir / "started"});
      EXPECT_EQ(r.err, "varnlet-record: " + target + ": cannot be written: " + c.why +
                           ", not a regular file\n");
      EXPECT_EQ(r.status, 2);
      struct stat st;
      ASSERT_EQ(::lstat(target.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & S_IFMT, c.type);
    }
  }
  EXPECT_FALSE(testkit::Exists(dir / "started"));
  EXPECT_EQ(testkit::ReadFile(regular), "x");
  EXPECT_EQ(testkit::DirNames(dir.Path()).size(), cases.size() + 1);  // no temporary file left
}

// What a child that became the user nobody writes when it cannot start
// the recorder: the checkout lies under a directory that only its owner
// may enter, so the test cannot run as another user there.
constexpr std::string_view kNobodyCannotRun = "nobody cannot start the recorder";

// A transcript the invoker may not write (here another user's, read-only,
// in the invoker's own directory, which would let it be renamed over) is
// refused before the command starts, and stays as it was. As root the
// recorder runs as the user nobody, who owns the directory.
TEST(RecordE2eTest, TargetTheInvokerMayNotWriteIsRefusedAndKept) {
  constexpr uid_t kNobody = 65534;
  testkit::TempDir top;
  ASSERT_EQ(::chmod(top.Path().c_str(), 0755), 0);
  const std::string dir = top / "d";
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
  }
  const std::string file = dir + "/g.jsonl";
  testkit::WriteFile(file, "golden\n");
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  const std::string started = dir + "/started";
  const testkit::ChildResult r = testkit::RunInChild([&] {
    if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      std::cout << "cannot become nobody";
      return;
    }
    ::execl(kRecord.c_str(), kRecord.c_str(), "-o", file.c_str(), "--", "touch", started.c_str(),
            static_cast<char*>(nullptr));
    std::cout << kNobodyCannotRun;  // execl returned: it failed
  });
  if (root && r.out == kNobodyCannotRun) {
    GTEST_SKIP() << "nobody cannot run " << kRecord << ": a directory above it is closed to others";
  }
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "varnlet-record: " + file + ": cannot be written: Permission denied\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(testkit::ReadFile(file), "golden\n");
  EXPECT_EQ(testkit::DirNames(dir), std::vector<std::string>{"g.jsonl"});
}

// A directory that refuses the temporary file is named, not the transcript,
// which the invoker may write. As root the recorder runs as the user
// nobody, who owns the transcript.
TEST(RecordE2eTest, DirectoryThatRefusesTheTemporaryIsNamed) {
  constexpr uid_t kNobody = 65534;
  testkit::TempDir top;
  ASSERT_EQ(::chmod(top.Path().c_str(), 0755), 0);
  const std::string dir = top / "r\x01" "dir";
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  const std::string file = dir + "/w.jsonl";
  testkit::WriteFile(file, "earlier\n");
  const bool root = ::geteuid() == 0;
  ASSERT_EQ(root ? ::chown(file.c_str(), kNobody, kNobody) : ::chmod(dir.c_str(), 0555), 0);
  const testkit::ChildResult r = testkit::RunInChild([&] {
    if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      std::cout << "cannot become nobody";
      return;
    }
    ::execl(kRecord.c_str(), kRecord.c_str(), "-o", file.c_str(), "--", "true",
            static_cast<char*>(nullptr));
    std::cout << kNobodyCannotRun;  // execl returned: it failed
  });
  if (root && r.out == kNobodyCannotRun) {
    GTEST_SKIP() << "nobody cannot run " << kRecord << ": a directory above it is closed to others";
  }
  ::chmod(dir.c_str(), 0755);
  const std::string shown_dir = "\"" + (top / "r\\x01dir") + "\"";
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "varnlet-record: cannot create a temporary file in " + shown_dir +
                       ": Permission denied\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(testkit::ReadFile(file), "earlier\n");
}

// An earlier good transcript survives a recording that fails: a command
// that cannot be started, and a transcript that cannot be written whole
// (here past the file-size limit, as on a full disk).
TEST(RecordE2eTest, EarlierTranscriptSurvivesAFailedRecording) {
  testkit::TempDir dir;
  const std::string file = dir / "t.jsonl";
  ASSERT_EQ(testkit::RunProgram({kRecord, "-o", file, "--", "echo", "good"}).status, 0);
  const std::string good = testkit::ReadFile(file);
  ASSERT_NE(good.find("{\"out\":\"good\\n\"}\n"), std::string::npos) << good;
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    std::string line;
  };
  const Case cases[] = {
      {"command not found",
       {kRecord, "-o", file, "--", "no-such-command-here"},
       "cannot run no-such-command-here: No such file or directory"},
      {"file-size limit",
       {"sh", "-c", "ulimit -f 8 && exec \"$0\" -o \"$1\" -- head -c 3000000 /dev/urandom >/dev/null",
        kRecord, file},
       file + ": cannot be written: File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testkit::ChildResult r = testkit::RunProgram(c.argv);
    EXPECT_EQ(r.err, "varnlet-record: " + c.line + "\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(testkit::ReadFile(file), good);
    EXPECT_EQ(testkit::DirNames(dir.Path()), std::vector<std::string>{"t.jsonl"});
  }
}

// A recorder killed while it records leaves the earlier transcript as it
// was; only a temporary file of its own may stay.
TEST(RecordE2eTest, KilledRecorderLeavesTheEarlierTranscript) {
  testkit::TempDir dir;
  const std::string file = dir / "t.jsonl";
  testkit::WriteFile(file, "{\"exit\":3}\n");
  int err[2];
  // The command ends by itself once its output has no reader.
  const pid_t pid = SpawnWithOnePipe(
      {kRecord, "-o", file, "--", "sh", "-c",
       "echo ready >&2; while echo y; do sleep 0.05; done"},
      STDERR_FILENO, err);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(ReadUntil(err[0], "\n"), "ready\n");
  ::kill(pid, SIGKILL);
  const int status = testkit::WaitForChild(pid);
  ::close(err[0]);
  EXPECT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(testkit::ReadFile(file), "{\"exit\":3}\n");
  for (const std::string& name : testkit::DirNames(dir.Path())) {
    if (name == "t.jsonl") continue;
    EXPECT_TRUE(name.starts_with(".t.jsonl.") && name.ends_with(".tmp")) << name;
  }
}

// Standard descriptors closed when the recorder starts are not taken by the
// transcript: it holds the command's output, and replays.
TEST(RecordE2eTest, ClosedStandardDescriptorsAreNotTheTranscript) {
  for (const std::string closed : {">&-", "<&- >&-", ">&- 2>&-"}) {
    SCOPED_TRACE(closed);
    testkit::TempDir dir;
    const std::string file = dir / "t.jsonl";
    const testkit::ChildResult r = testkit::RunProgram(
        {"sh", "-c", "exec \"$0\" -o \"$1\" -- printf 'hello\\n' " + closed, kRecord, file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    transcript::Transcript t;
    const std::optional<transcript::ParseError> err = transcript::Parse(testkit::ReadFile(file), t);
    ASSERT_FALSE(err) << err->line << ": " << err->what;
    const testkit::ChildResult replayed = testkit::RunProgram(
        {kTool, "-nosyslog_on_start", "-a", "REPLAY"}, {"VARNLET_SCRIPT=" + file});
    EXPECT_EQ(replayed.out, "hello\n");
    EXPECT_EQ(replayed.status, 0);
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

// How much later than its transcript says a replay may give the status or
// the streams' end, on a loaded machine (the README states it).
constexpr std::chrono::milliseconds kReplayLateness{500};

// A command that exits while a descendant holds its streams: the transcript
// has the ending at the command's exit and a hold to the streams' end, with
// what the descendant wrote after the exit just before the ending; replayed,
// the status comes first, as the command's did, and the streams' end about a
// second later, each within kReplayLateness of the transcript. Before, the
// ending came when the streams ended, and so did the replay's status.
TEST(RecordE2eTest, ExitWhileADescendantHoldsTheStreamsReplaysStatusFirst) {
  testkit::TempDir dir;
  const std::string file = dir / "t.jsonl";
  const testkit::ChildResult recorded = testkit::RunProgram(
      {kRecord, "-o", file, "--", "sh", "-c",
       "echo x; (sleep 0.2; echo late >&2; sleep 0.8) & exit 3"});
  EXPECT_EQ(recorded.out, "x\n");
  EXPECT_EQ(recorded.err, "late\n");
  EXPECT_EQ(recorded.status, 3);
  transcript::Transcript t;
  const std::string text = testkit::ReadFile(file);
  ASSERT_FALSE(transcript::Parse(text, t)) << text;
  ASSERT_GE(t.steps.size(), 3U) << text;
  const std::size_t n = t.steps.size();
  ASSERT_EQ(t.steps[n - 3].kind, transcript::StepKind::kWrite) << text;
  EXPECT_EQ(t.Bytes(t.steps[n - 3]), "late\n") << text;
  ASSERT_EQ(t.steps[n - 2].kind, transcript::StepKind::kExit) << text;
  EXPECT_EQ(t.steps[n - 2].number, 3);
  ASSERT_EQ(t.steps[n - 1].kind, transcript::StepKind::kHold) << text;
  const std::chrono::milliseconds hold(t.steps[n - 1].number);
  EXPECT_GE(hold.count(), 900) << text;
  EXPECT_LE(hold, std::chrono::milliseconds(1000) + kReplayLateness) << text;
  const std::chrono::milliseconds exit(PausesOf(t).total);

  int out[2];
  int err[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = testkit::SpawnProgram({kTool, "-nosyslog_on_start", "-a", "REPLAY"}, out[1],
                                          err[1], {"VARNLET_SCRIPT=" + file});
  ::close(out[1]);
  ::close(err[1]);
  ASSERT_GT(pid, 0);
  const int status = testkit::WaitForChild(pid);
  const auto status_at = std::chrono::steady_clock::now() - start;
  const std::string replayed_out = ReadUntil(out[0], "never");
  const std::string replayed_err = ReadUntil(err[0], "never");
  const auto end_at = std::chrono::steady_clock::now() - start;
  ::close(out[0]);
  ::close(err[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
  EXPECT_EQ(replayed_out, "x\n");
  EXPECT_EQ(replayed_err, "late\n");
  EXPECT_GE(status_at, exit - std::chrono::milliseconds(1));
  EXPECT_LE(status_at, exit + kReplayLateness);
  EXPECT_GE(end_at, exit + hold - std::chrono::milliseconds(1));
  EXPECT_LE(end_at, exit + hold + kReplayLateness);
  EXPECT_LT(status_at + std::chrono::milliseconds(500), end_at);
}

// A command stopped and continued has not ended, though the recorder looks
// while it is stopped (its child writes): the recording goes on to its real
// ending, with what it wrote after it was continued.
TEST(RecordE2eTest, StoppedCommandHasNotEnded) {
  testkit::TempDir dir;
  const std::string file = dir / "t.jsonl";
  int out[2];
  const pid_t pid = SpawnWithOnePipe(
      {kRecord, "-o", file, "--", "sh", "-c",
       "echo $$; (sleep 0.2; echo tick) & kill -STOP $$; wait; echo after; exit 4"},
      STDOUT_FILENO, out);
  ASSERT_GT(pid, 0);
  std::string seen = ReadUntil(out[0], "\n");
  const std::string command = "/proc/" + seen.substr(0, seen.find('\n')) + "/stat";
  bool stopped = false;
  for (int i = 0; i < 1000 && !stopped; ++i) {
    stopped = testkit::ReadFile(command).find(") T ") != std::string::npos;
    if (!stopped) ::usleep(5000);
  }
  EXPECT_TRUE(stopped) << testkit::ReadFile(command);
  seen += ReadUntil(out[0], "tick\n");
  ::kill(static_cast<pid_t>(std::stol(seen)), SIGCONT);
  seen += ReadUntil(out[0], "never");
  ::close(out[0]);
  const int status = testkit::WaitForChild(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 4) << status;
  EXPECT_TRUE(seen.ends_with("\ntick\nafter\n")) << seen;
  transcript::Transcript t;
  const std::string text = testkit::ReadFile(file);
  ASSERT_FALSE(transcript::Parse(text, t)) << text;
  EXPECT_EQ(t.steps.back().kind, transcript::StepKind::kExit) << text;
  EXPECT_EQ(t.steps.back().number, 4) << text;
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

// SIGTERM sent to the recorder reaches a command that would never end by
// itself; the transcript ends with that signal and the recorder exits as
// the command died.
TEST(RecordE2eTest, SigtermIsPassedOnToTheCommand) {
  testkit::TempDir dir;
  const std::string file = dir / "t.jsonl";
  int err[2];
  const pid_t pid = SpawnWithOnePipe(
      {kRecord, "-o", file, "--", kTool, "-nosyslog_on_start", "-a", "HANG", "-b", "0"},
      STDERR_FILENO, err, kFixedClock);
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

// SIGTERM ends a recording whose pass-through waits for a reader that has
// stopped reading: the recorder stops waiting on it, and the transcript ends
// with the signal.
TEST(RecordE2eTest, SigtermEndsARecordingWhosePassThroughIsStuck) {
  testkit::TempDir dir;
  const std::string file = dir / "t.jsonl";
  int out[2];
  const pid_t pid = SpawnWithOnePipe({kRecord, "-o", file, "--", "yes"}, STDOUT_FILENO, out);
  ASSERT_GT(pid, 0);
  // Until the pipe is full: the recorder then waits in its pass-through.
  int queued = 0;
  for (int i = 0; i < 2000 && queued < 65536; ++i) {
    ::usleep(5000);
    ASSERT_EQ(::ioctl(out[0], FIONREAD, &queued), 0);
  }
  ASSERT_GE(queued, 65536);
  ::kill(pid, SIGTERM);
  int status = -1;
  for (int i = 0; i < 1000 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) ::usleep(10000);
  const bool ended = status != -1;
  ::close(out[0]);  // lets a recorder stuck in the pass-through go on
  if (!ended) status = testkit::WaitForChild(pid);
  EXPECT_TRUE(ended) << "the recorder waited for its reader after SIGTERM";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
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
