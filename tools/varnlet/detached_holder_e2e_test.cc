// DETACHED_HOLDS_OUTPUT run as harnesses run it and clean up after it: the
// process it leaves holding its streams is in a session of its own, holds
// descriptors 1 and 2 and no other, and is gone within its n seconds
// whatever is done to the tool, its process group or the harness.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "orchard/testkit/child.h"
#include "orchard/testkit/temp.h"

namespace tools::varnlet {
namespace {

namespace testkit = orchard::testkit;
using testkit::SpawnOptions;
using testkit::SpawnWithOptions;

using Clock = std::chrono::steady_clock;

const std::string kTool = VARNLET_BINARY;
constexpr char kStamp[] = "2021-06-01T12:00:00-07:00";
const std::vector<std::string> kFixedClock = {"TZ=America/Los_Angeles",
                                              std::string("VARNLET_TIME=") + kStamp};

// The hold, and how far past it the streams may end when the machine is
// busy (a bound for a failing test only).
constexpr int kHoldSeconds = 1;
constexpr std::chrono::seconds kSlack{10};

// What /proc shows of a process: its state letter ('\0' when it is gone),
// its parent, its process group and its session.
struct ProcessInfo {
  char state = '\0';
  pid_t parent = 0;
  pid_t group = 0;
  pid_t session = 0;
};

ProcessInfo ReadProcess(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t paren = text.rfind(')');
  ProcessInfo info;
  if (paren == std::string::npos || paren + 2 >= text.size()) return info;
  long parent = 0;
  long group = 0;
  long session = 0;
  if (std::sscanf(text.c_str() + paren + 2, "%c %ld %ld %ld", &info.state, &parent, &group,
                  &session) != 4) {
    return {};
  }
  info.parent = static_cast<pid_t>(parent);
  info.group = static_cast<pid_t>(group);
  info.session = static_cast<pid_t>(session);
  return info;
}

bool Ended(pid_t pid) {
  const char state = ReadProcess(pid).state;
  return state == '\0' || state == 'Z';
}

// Whether `pid` has ended (gone, or a zombie) within `limit`.
bool EndsWithin(pid_t pid, std::chrono::seconds limit) {
  const Clock::time_point until = Clock::now() + limit;
  while (!Ended(pid)) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// How /proc names the pipe open as `fd`: "pipe:[INODE]".
std::string PipeName(int fd) {
  struct stat st = {};
  if (::fstat(fd, &st) != 0) return "";
  return "pipe:[" + std::to_string(st.st_ino) + "]";
}

// What the descriptor `fd` of `pid` is open on, as /proc names it.
std::string OpenOn(pid_t pid, const std::string& fd) {
  char target[256];
  const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + fd;
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "";
}

// The live processes whose standard output is the pipe `pipe` and, with
// `detached_only`, whose session is not this process's.
std::vector<pid_t> Holders(const std::string& pipe, bool detached_only) {
  std::vector<pid_t> pids;
  for (const std::string& name : testkit::DirNames("/proc")) {
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (pid == ::getpid() || OpenOn(pid, "1") != pipe || Ended(pid)) continue;
    if (detached_only && ReadProcess(pid).session == ::getsid(0)) continue;
    pids.push_back(pid);
  }
  return pids;
}

// The process that holds `pipe` from a session of its own, waited for up
// to `limit`; -1 when none came.
pid_t FindDetachedHolder(const std::string& pipe, std::chrono::seconds limit) {
  const Clock::time_point until = Clock::now() + limit;
  for (;;) {
    const std::vector<pid_t> found = Holders(pipe, /*detached_only=*/true);
    if (found.size() == 1) return found[0];
    if (!found.empty() || Clock::now() > until) {
      ADD_FAILURE() << found.size() << " processes hold the stream from sessions of their own";
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Reads both descriptors to their ends, or until `deadline`. Returns
// whether both ended, and the bytes read in `rest`.
bool BothEnd(int out, int err, Clock::time_point deadline, std::string& rest) {
  pollfd fds[] = {{.fd = out, .events = POLLIN, .revents = 0},
                  {.fd = err, .events = POLLIN, .revents = 0}};
  char buf[4096];
  for (int open = 2; open > 0;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || ::poll(fds, 2, static_cast<int>(left)) <= 0) return false;
    for (pollfd& p : fds) {
      if (p.fd < 0 || p.revents == 0) continue;
      const ssize_t n = ::read(p.fd, buf, sizeof buf);
      if (n > 0) {
        rest.append(buf, static_cast<std::size_t>(n));
      } else {
        p.fd = -1;
        --open;
      }
    }
  }
  return true;
}

// Starts a harness: a process of the test's, leading a process group of
// its own, that starts the tool on `out_fd` and `err_fd`, keeps no copy of
// them, and waits until it is killed. Called with no other thread running.
pid_t StartHarness(const std::vector<std::string>& argv, int out_fd, int err_fd) {
  const pid_t harness = ::fork();
  if (harness != 0) return harness;
  ::setpgid(0, 0);
  const pid_t tool =
      SpawnWithOptions(argv, {.out_fd = out_fd, .err_fd = err_fd, .env = kFixedClock});
  ::close(out_fd);
  ::close(err_fd);
  if (tool < 0) ::_exit(1);
  for (;;) ::pause();
}

// What the test does once the tool has written its line.
enum class Blow {
  kKillTool,     // SIGKILL to the tool at once, whatever it is doing
  kKillGroup,    // SIGKILL to the tool's process group the moment it has exited
  kKillHarness,  // SIGKILL to the harness that started the tool
};

// The tool writes its line and exits, and a process of its own, in a
// session of its own, holds its streams for n seconds: the killing of the
// tool's process group and of the harness do not reach it, so the streams
// end no sooner than n seconds after the start; it is no child of the
// harness, holds descriptors 1 and 2 and no other, and is gone within n
// seconds (and some slack for a busy machine). The tool starts the holder
// before it writes its line, so a tool killed right after its line has
// started it, and it is gone as soon.
TEST(DetachedHolderE2eTest, NoProcessOutlivesTheHold) {
  const struct {
    const char* name;
    Blow blow;
  } cases[] = {{"tool killed", Blow::kKillTool},
               {"group killed", Blow::kKillGroup},
               {"harness killed", Blow::kKillHarness}};
  const std::vector<std::string> argv = {kTool, "-nosyslog_on_start", "-a",
                                         "DETACHED_HOLDS_OUTPUT", "-b",
                                         std::to_string(kHoldSeconds)};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int out[2];
    int err[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
    const std::string out_pipe = PipeName(out[0]);
    const std::string err_pipe = PipeName(err[0]);
    const Clock::time_point start = Clock::now();
    pid_t tool = -1;
    pid_t harness = -1;
    if (c.blow == Blow::kKillHarness) {
      harness = StartHarness(argv, out[1], err[1]);
      ASSERT_GT(harness, 0);
    } else {
      tool = SpawnWithOptions(
          argv, {.out_fd = out[1], .err_fd = err[1], .env = kFixedClock, .own_group = true});
      ASSERT_GT(tool, 0);
    }
    ::close(out[1]);
    ::close(err[1]);
    EXPECT_EQ(testkit::ReadLine(out[0]),
              std::string("{\"version\":\"0.0.1\",\"body\":\"An output message: ") +
                  std::to_string(kHoldSeconds) + ".\",\"timestamp\":\"" + kStamp + "\"}\n");

    std::vector<pid_t> holders;
    if (c.blow == Blow::kKillTool) {
      ::kill(tool, SIGKILL);
      testkit::WaitForChild(tool);
      // The tool is gone: whatever holds the stream now is a process it
      // started, in its own session yet or not.
      holders = Holders(out_pipe, /*detached_only=*/false);
    } else {
      if (c.blow == Blow::kKillGroup) {
        // As a harness that cleans up after the tool does.
        const int status = testkit::WaitForChild(tool);
        ::kill(-tool, SIGKILL);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      }
      const pid_t holder = FindDetachedHolder(out_pipe, kSlack);
      ASSERT_GT(holder, 0);
      holders.push_back(holder);
      const ProcessInfo info = ReadProcess(holder);
      EXPECT_EQ(info.session, holder) << "does not lead a session of its own";
      EXPECT_EQ(info.group, holder) << "does not lead a process group of its own";
      EXPECT_NE(info.parent, ::getpid()) << "a child of the test";
      EXPECT_NE(info.parent, harness) << "a child of the harness";
      // It closes the others right after it starts.
      const std::string fd_folder = "/proc/" + std::to_string(holder) + "/fd";
      const std::vector<std::string> streams_only = {"1", "2"};
      for (int tries = 0; tries < 500 && testkit::DirNames(fd_folder) != streams_only &&
                          !Ended(holder);
           ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      EXPECT_EQ(testkit::DirNames(fd_folder), streams_only);
      EXPECT_EQ(OpenOn(holder, "2"), err_pipe);
      if (c.blow == Blow::kKillHarness) {
        ::kill(harness, SIGKILL);
        const int status = testkit::WaitForChild(harness);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
      }
    }

    std::string rest;
    EXPECT_TRUE(BothEnd(out[0], err[0], start + std::chrono::seconds(kHoldSeconds) + kSlack, rest))
        << "the streams outlived the hold";
    if (c.blow != Blow::kKillTool) {
      EXPECT_GE(Clock::now() - start, std::chrono::seconds(kHoldSeconds))
          << "the kill reached the holder";
    }
    EXPECT_EQ(rest, "");
    for (const pid_t holder : holders) {
      EXPECT_TRUE(EndsWithin(holder, kSlack)) << "process " << holder << " outlived the hold";
    }
    ::close(out[0]);
    ::close(err[0]);
  }
}

// A hold outside 1 to 3600 seconds is refused before anything is written.
TEST(DetachedHolderE2eTest, HoldsOutsideItsRangeAreRefused) {
  for (const long long n : {0LL, -1LL, 3601LL}) {
    SCOPED_TRACE(n);
    const testkit::ChildResult run = testkit::RunProgram(
        {kTool, "-nosyslog_on_start", "-a", "DETACHED_HOLDS_OUTPUT", "-b", std::to_string(n)},
        kFixedClock);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "DETACHED_HOLDS_OUTPUT: -b " + std::to_string(n) +
                           " is out of range: a number of seconds from 1 to 3600.\n");
    EXPECT_EQ(run.status, 2);
  }
}

// The live processes (not zombies) in the process group `group`.
std::vector<pid_t> ProcessesInGroup(pid_t group) {
  std::vector<pid_t> pids;
  for (const std::string& name : testkit::DirNames("/proc")) {
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (ReadProcess(pid).group == group && !Ended(pid)) pids.push_back(pid);
  }
  return pids;
}

// The holder has left the tool's process group by the time the tool's exit
// can be seen, so a harness that kills the group the moment it learns of
// the exit never reaches it. The window, if there were one, is short: each
// of many runs looks into the group while the tool, exited, is not yet
// reaped.
TEST(DetachedHolderE2eTest, HolderHasLeftTheGroupWhenTheToolExits) {
  constexpr int kRuns = 20;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE(run);
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    const pid_t tool = SpawnWithOptions(
        {kTool, "-nosyslog_on_start", "-a", "DETACHED_HOLDS_OUTPUT", "-b",
         std::to_string(kHoldSeconds)},
        {.out_fd = out[1], .env = kFixedClock, .own_group = true});
    ::close(out[1]);
    ASSERT_GT(tool, 0);
    siginfo_t info = {};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(tool), &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(ProcessesInGroup(tool), std::vector<pid_t>{}) << "a holder still in the group";
    const int status = testkit::WaitForChild(tool);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The holder ends by itself within its hold.
    ::close(out[0]);
  }
}

}  // namespace
}  // namespace tools::varnlet
