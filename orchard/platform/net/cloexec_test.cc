// A dialled socket never reaches a program that another thread of the
// process starts: it is close-on-exec from the call that makes it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "orchard/platform/net/unix.h"
#include "orchard/testkit/socket.h"
#include "orchard/testkit/temp.h"

extern char** environ;

namespace orchard::platform::net {
namespace {

// Names the socket path whose connections a started copy of this binary
// counts (see kReported).
constexpr const char* kReportEnv = "ORCHARD_NET_TEST_COUNT_PEERS_OF";

// The descriptors of this process that are sockets connected to `path`.
std::vector<int> DescriptorsConnectedTo(const char* path) {
  std::vector<int> found;
  for (int fd = 3; fd < 1024; ++fd) {
    sockaddr_un peer{};
    socklen_t len = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) continue;
    if (peer.sun_family == AF_UNIX && std::strncmp(peer.sun_path, path, sizeof peer.sun_path) == 0) {
      found.push_back(fd);
    }
  }
  return found;
}

// Started with kReportEnv set, this binary is the child program of the test
// below: it writes how many of the descriptors it was handed are connected
// to that path, and ends before any test runs.
const bool kReported = [] {
  const char* path = std::getenv(kReportEnv);
  if (path == nullptr) return false;
  std::printf("%zu", DescriptorsConnectedTo(path).size());
  std::fflush(stdout);
  std::_Exit(0);
}();

constexpr SocketKind kKinds[] = {SocketKind::kDatagram, SocketKind::kStream,
                                 SocketKind::kSeqPacket};

TEST(DialUnixDescriptorTest, IsCloseOnExecAndNonBlocking) {
  testkit::TempDir dir;
  for (SocketKind kind : kKinds) {
    SCOPED_TRACE(NetworkName(kind));
    const std::string path = dir / NetworkName(kind);
    testkit::Listener listener(SocketType(kind), path);
    ASSERT_TRUE(listener.Ok());
    UnixConn conn;
    ASSERT_FALSE(DialUnix(kind, path, &conn));
    std::vector<int> fds = DescriptorsConnectedTo(path.c_str());
    ASSERT_EQ(fds.size(), 1u);
    EXPECT_NE(::fcntl(fds[0], F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_NE(::fcntl(fds[0], F_GETFL) & O_NONBLOCK, 0);
  }
}

// The path of this binary, or "" where the system does not say.
std::string ThisProgram() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
  return n > 0 && static_cast<std::size_t>(n) < sizeof buf ? std::string(buf, static_cast<std::size_t>(n))
                                                           : "";
}

// Starts this binary as a counting child (fork, then exec, as a program
// that runs other programs does) and returns what it wrote.
std::string RunCountingChild(const char* program, char* const argv[], char* const envp[]) {
  int out[2];
  if (::pipe(out) != 0) return "<pipe failed>";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::execve(program, argv, envp);
    ::_exit(127);
  }
  ::close(out[1]);
  std::string got;
  char buf[64];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return "<child failed: " + got + ">";
  }
  return got;
}

// One thread dials over and over while another starts programs: no program
// ever holds a dialled socket. A socket made first and marked close-on-exec
// after leaves a moment in which a fork copies it unmarked; with the dialler
// always busy, a hundred starts meet that moment many times over.
TEST(DialUnixDescriptorTest, NeverReachesAProgramStartedMeanwhile) {
  const std::string program = ThisProgram();
  if (program.empty()) GTEST_SKIP() << "this system does not tell a program its own path";
  testkit::TempDir dir;
  const std::string path = dir / "log";
  testkit::Listener listener(SOCK_DGRAM, path);
  ASSERT_TRUE(listener.Ok());

  // Everything the child needs is made before the threads start: between
  // fork and exec the child may only make system calls.
  std::vector<std::string> env_texts;
  for (char** e = environ; *e != nullptr; ++e) env_texts.emplace_back(*e);
  env_texts.push_back(std::string(kReportEnv) + "=" + path);
  std::vector<char*> envp;
  for (std::string& e : env_texts) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string arg0 = program;
  char* argv[] = {arg0.data(), nullptr};

  constexpr int kStarts = 100;
  std::atomic<bool> starting{true};
  std::string first_leak;
  int started = 0;
  std::thread starter([&] {
    for (; started < kStarts; ++started) {
      std::string count = RunCountingChild(program.c_str(), argv, envp.data());
      if (count != "0") {
        first_leak = count;
        break;
      }
    }
    starting = false;
  });
  int dials = 0;
  while (starting) {
    UnixConn conn;
    if (!DialUnix(SocketKind::kDatagram, path, &conn)) ++dials;
  }
  starter.join();
  EXPECT_GT(dials, 0);
  EXPECT_EQ(first_leak, "") << "start " << started << " of " << kStarts
                            << " was handed this many dialled sockets";
}

}  // namespace
}  // namespace orchard::platform::net
