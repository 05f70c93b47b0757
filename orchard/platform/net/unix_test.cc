#include "orchard/platform/net/unix.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "orchard/testkit/socket.h"
#include "orchard/testkit/temp.h"

namespace orchard::platform::net {
namespace {

using std::chrono::steady_clock;
using testkit::Listener;

// Reads one message (or, for a stream, what has arrived) from the listening
// descriptor `fd` of `type`.
std::string ReceiveOne(int fd, int type) {
  int from = type == SOCK_DGRAM ? fd : ::accept(fd, nullptr, nullptr);
  if (from < 0) return "<accept failed>";
  char buf[4096];
  ssize_t n = ::recv(from, buf, sizeof buf, 0);
  if (from != fd) ::close(from);
  return n < 0 ? "<recv failed>" : std::string(buf, static_cast<std::size_t>(n));
}

class UnixConnTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.empty()); }
  // Some tests work inside the directory; leave it before it is removed.
  void TearDown() override { EXPECT_EQ(::chdir("/"), 0); }

  testkit::TempDir temp_dir_;
  std::string dir_ = temp_dir_.Path();  // temp_dir_'s path
};

constexpr SocketKind kKinds[] = {SocketKind::kDatagram, SocketKind::kStream,
                                 SocketKind::kSeqPacket};

TEST_F(UnixConnTest, EachKindCarriesOneWriteAsSent) {
  for (SocketKind kind : kKinds) {
    SCOPED_TRACE(NetworkName(kind));
    std::string path = dir_ + "/" + NetworkName(kind);
    int type = SocketType(kind);
    Listener listener(type, path);
    ASSERT_TRUE(listener.Ok()) << std::strerror(errno);

    UnixConn conn;
    ASSERT_FALSE(DialUnix(kind, path, &conn));
    ASSERT_TRUE(conn.IsOpen());
    conn.SetWriteDeadline(steady_clock::now() + std::chrono::seconds(10));
    std::size_t written = 0;
    EXPECT_FALSE(conn.Write("<38>prog[1]: text", &written));
    EXPECT_EQ(written, 17u);
    EXPECT_EQ(ReceiveOne(listener.Fd(), type), "<38>prog[1]: text");
    EXPECT_FALSE(conn.Close());
  }
}

TEST_F(UnixConnTest, DialFailures) {
  Listener dgram(SOCK_DGRAM, dir_ + "/dgram");
  ASSERT_TRUE(dgram.Ok());
  struct Case {
    const char* name;
    SocketKind kind;
    std::string path;
  };
  const Case cases[] = {
      {"missing path", SocketKind::kStream, dir_ + "/missing"},
      {"missing datagram path", SocketKind::kDatagram, dir_ + "/missing"},
      {"stream to a datagram socket", SocketKind::kStream, dir_ + "/dgram"},
      {"a directory", SocketKind::kDatagram, dir_},
      {"empty path", SocketKind::kStream, ""},
      {"too long for a socket address", SocketKind::kStream, dir_ + "/" + std::string(200, 'x')},
      {"a NUL in the path", SocketKind::kStream, std::string("/tmp/a\0b", 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UnixConn conn;
    errors::Error err = DialUnix(c.kind, c.path, &conn);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.Message().rfind(std::string("dial ") + NetworkName(c.kind) + " ", 0), 0u)
        << err.Message();
    EXPECT_FALSE(conn.IsOpen());
  }
}

// A leading "@" is an ordinary character of a path relative to the working
// directory, not a name in some other namespace.
TEST_F(UnixConnTest, RelativePathWithLeadingAtIsAFileInTheWorkingDirectory) {
  Listener listener(SOCK_STREAM, dir_ + "/@relay");
  ASSERT_TRUE(listener.Ok());
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
  UnixConn conn;
  ASSERT_FALSE(DialUnix(SocketKind::kStream, "@relay", &conn));
  EXPECT_FALSE(conn.Write("x", nullptr));
  EXPECT_EQ(ReceiveOne(listener.Fd(), SOCK_STREAM), "x");

  UnixConn other;
  EXPECT_TRUE(DialUnix(SocketKind::kStream, "@elsewhere", &other));
}

// A peer that takes nothing: the write gives up at the deadline and reports
// how much the kernel took.
TEST_F(UnixConnTest, WriteThatWouldBlockPastTheDeadlineFails) {
  Listener listener(SOCK_STREAM, dir_ + "/full");
  ASSERT_TRUE(listener.Ok());
  UnixConn conn;
  ASSERT_FALSE(DialUnix(SocketKind::kStream, dir_ + "/full", &conn));
  conn.SetWriteDeadline(steady_clock::now() + std::chrono::milliseconds(100));
  std::string big(16 << 20, 'x');
  std::size_t written = 0;
  errors::Error err = conn.Write(big, &written);
  ASSERT_TRUE(err);
  EXPECT_NE(err.Message().find("i/o timeout"), std::string::npos) << err.Message();
  EXPECT_LT(written, big.size());
}

TEST_F(UnixConnTest, DeadlineAlreadyPassedSendsNothing) {
  Listener listener(SOCK_DGRAM, dir_ + "/log");
  ASSERT_TRUE(listener.Ok());
  UnixConn conn;
  ASSERT_FALSE(DialUnix(SocketKind::kDatagram, dir_ + "/log", &conn));
  conn.SetWriteDeadline(steady_clock::now() - std::chrono::seconds(1));
  std::size_t written = 99;
  errors::Error err = conn.Write("line", &written);
  ASSERT_TRUE(err);
  EXPECT_NE(err.Message().find("i/o timeout"), std::string::npos) << err.Message();
  EXPECT_EQ(written, 0u);
  char c;
  EXPECT_LT(::recv(listener.Fd(), &c, 1, MSG_DONTWAIT), 0);
}

// With SIGPIPE at its default action, a write to a closed peer that raised
// the signal would end this test's process.
TEST_F(UnixConnTest, WriteToAPeerThatWentAwayFailsWithoutSignal) {
  ::signal(SIGPIPE, SIG_DFL);
  UnixConn conn;
  {
    Listener listener(SOCK_STREAM, dir_ + "/gone");
    ASSERT_TRUE(listener.Ok());
    ASSERT_FALSE(DialUnix(SocketKind::kStream, dir_ + "/gone", &conn));
    int accepted = ::accept(listener.Fd(), nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    ::close(accepted);
  }
  errors::Error err;
  // The first write after the peer closed may still be taken by the kernel.
  for (int i = 0; i < 3 && !err; ++i) err = conn.Write("record", nullptr);
  EXPECT_TRUE(err);
}

TEST_F(UnixConnTest, ClosedConnectionRefusesEverything) {
  Listener listener(SOCK_STREAM, dir_ + "/s");
  ASSERT_TRUE(listener.Ok());
  UnixConn conn;
  ASSERT_FALSE(DialUnix(SocketKind::kStream, dir_ + "/s", &conn));
  UnixConn moved = std::move(conn);
  // The moved-from connection is closed and refuses everything.
  EXPECT_FALSE(conn.IsOpen());  // NOLINT(bugprone-use-after-move)
  EXPECT_FALSE(moved.Close());
  EXPECT_FALSE(moved.IsOpen());
  unsigned uid = 0;
  EXPECT_TRUE(moved.Close());
  EXPECT_TRUE(moved.Write("x", nullptr));
  EXPECT_TRUE(moved.PeerUid(&uid));
  EXPECT_TRUE(conn.Write("x", nullptr));  // NOLINT(bugprone-use-after-move)
}

TEST_F(UnixConnTest, PeerUidOfAListenerInThisProcess) {
  Listener listener(SOCK_STREAM, dir_ + "/s");
  ASSERT_TRUE(listener.Ok());
  UnixConn conn;
  ASSERT_FALSE(DialUnix(SocketKind::kStream, dir_ + "/s", &conn));
  unsigned uid = 12345;
  ASSERT_FALSE(conn.PeerUid(&uid));
  EXPECT_EQ(uid, static_cast<unsigned>(::geteuid()));
}

// The peer's user is the user of the process that listens, whoever made the
// path.
TEST_F(UnixConnTest, PeerUidOfAListenerOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
  constexpr unsigned kOther = 65534;
  ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
  std::string path = dir_ + "/other";
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(kOther) != 0 || ::setuid(kOther) != 0) ::_exit(1);
    Listener listener(SOCK_STREAM, path);
    if (!listener.Ok()) ::_exit(1);
    char c = 'r';
    if (::write(ready[1], &c, 1) != 1) ::_exit(1);
    // Stays listening until the parent is done.
    ::close(done[1]);
    while (::read(done[0], &c, 1) > 0) {
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(done[0]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  UnixConn conn;
  ASSERT_FALSE(DialUnix(SocketKind::kStream, path, &conn));
  unsigned uid = 0;
  EXPECT_FALSE(conn.PeerUid(&uid));
  EXPECT_EQ(uid, kOther);
  ::close(done[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace orchard::platform::net
