#include "orchard/base/toollog/testing.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "orchard/base/build/build.h"
#include "orchard/base/flag/flag_saver.h"
#include "orchard/platform/testkit/restore.h"

namespace orchard::base::toollog {
namespace {

// Every test of the binary starts from the process arguments, the flags and
// the logger's settings as they were when the first test started, and with
// the completion signal lowered. The package is initialised before the
// first saver is made, so that its flag stays declared.
const bool kRestored =
    (InitPackage(), platform::testkit::RestoreAfterEachTest<platform::testkit::ProcessSaver,
                                                            flag::FlagSaver, LoggerSaver>());

}  // namespace

Listener::Listener(int type, const std::string& path)
    : type_(type), fd_(::socket(AF_UNIX, type, 0)) {
  if (fd_ < 0) return;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (path.size() >= sizeof addr.sun_path ||
      ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0 ||
      (type != SOCK_DGRAM && ::listen(fd_, 8) < 0) ||
      ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK) < 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

Listener::~Listener() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> Listener::Received() {
  char buf[8192];
  if (type_ == SOCK_DGRAM) {
    ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0) return std::nullopt;
    return std::string(buf, static_cast<std::size_t>(n));
  }
  int conn = ::accept(fd_, nullptr, nullptr);
  if (conn < 0) return std::nullopt;
  // The accepted socket may inherit non-blocking mode; the sender has
  // already closed its end, so reading to the end does not wait.
  ::fcntl(conn, F_SETFL, ::fcntl(conn, F_GETFL) & ~O_NONBLOCK);
  std::string got;
  for (;;) {
    ssize_t n = ::recv(conn, buf, sizeof buf, 0);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
    if (type_ == SOCK_SEQPACKET) break;
  }
  ::close(conn);
  return got;
}

void ToollogTest::SetUp() {
  dir_ = temp_dir_.Path();
  ASSERT_FALSE(dir_.empty());
  // Whole seconds, so that marker times set from it are exact on any file
  // system.
  now_ = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());

  Settings& s = ActiveSettings();
  s.marker_base = Path("base");
  s.syslog_endpoints = {Path("log1"), Path("log2")};
  s.kiln_address = Path("kiln");
  s.host_name = [] { return std::string(kHost); };
  s.now = [this] { return now_; };
  s.args = [] { return std::vector<std::string>{"/usr/bin/prog", "-a", "x y"}; };
  s.pid = [] { return kPid; };
  s.dial = [this](platform::net::SocketKind kind, const std::string& path,
                  platform::net::UnixConn* conn) {
    dials_.emplace_back(kind, path);
    return platform::net::DialUnix(kind, path, conn);
  };
  InitPackage();
}

void ToollogTest::TearDown() {
  // Some tests work inside the directory; leave it before removing it.
  EXPECT_EQ(::chdir("/"), 0);
}

std::string ToollogTest::MarkerDir() const {
  return Path("base/initgrove_syslog_dir." + std::to_string(::getuid()));
}

std::string ToollogTest::Marker(const std::string& label) const {
  return MarkerDir() + "/" + MarkerFileName(label);
}

Log ToollogTest::Record(const std::string& label) const {
  build::build_target = label;
  return Entry(ActiveSettings().args());
}

void ToollogTest::SetMtime(const std::string& path, std::chrono::system_clock::time_point t) const {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  timespec times[2];
  times[0].tv_sec = static_cast<time_t>(ns / 1'000'000'000);
  times[0].tv_nsec = static_cast<long>(ns % 1'000'000'000);
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::int64_t ToollogTest::MtimeNs(const std::string& path) const {
  platform::fs::FileInfo info;
  if (platform::fs::Lstat(path, &info)) return -1;
  return info.mtime_unix_ns;
}

}  // namespace orchard::base::toollog
