#include "orchard/platform/net/unix.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "orchard/platform/errors/errorf.h"

namespace orchard::platform::net {
namespace {

#if defined(MSG_NOSIGNAL)
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0;  // SO_NOSIGPIPE, set on the socket, does the job
#endif

// Closes `fd` after a failure, keeping the failure's errno. Returns -1.
// Only a platform whose socket(2) lacks some flag needs it.
[[maybe_unused]] int Discard(int fd) {
  int err = errno;
  ::close(fd);
  errno = err;
  return -1;
}

// A new Unix-domain socket of `type`, close-on-exec and non-blocking from
// the call that makes it: a thread that forks and execs meanwhile must not
// hand the socket to its child. Where socket(2) takes no such flags (Apple's
// systems), they are set right after it, the best such a platform offers.
// Writes on the socket never raise SIGPIPE (where no send flag says so, a
// socket option does). Returns the descriptor, or -1 with errno set.
int NewSocket(int type) {
#if defined(SOCK_CLOEXEC) && defined(SOCK_NONBLOCK)
  int fd = ::socket(AF_UNIX, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
#else
  int fd = ::socket(AF_UNIX, type, 0);
  if (fd < 0) return -1;
  int fd_flags = ::fcntl(fd, F_GETFD);
  if (fd_flags < 0 || ::fcntl(fd, F_SETFD, fd_flags | FD_CLOEXEC) < 0) return Discard(fd);
  int fl_flags = ::fcntl(fd, F_GETFL);
  if (fl_flags < 0 || ::fcntl(fd, F_SETFL, fl_flags | O_NONBLOCK) < 0) return Discard(fd);
#endif
#if !defined(MSG_NOSIGNAL) && defined(SO_NOSIGPIPE)
  int on = 1;
  if (::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on) < 0) return Discard(fd);
#endif
  return fd;
}

// Waits until `fd` can take more data or the deadline passes. Returns 0 when
// it can, ETIMEDOUT after the deadline, or errno of poll.
int WaitWritable(int fd, bool has_deadline, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    int timeout_ms = -1;
    if (has_deadline) {
      auto left = deadline - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) return ETIMEDOUT;
      // Rounded up, so the wait never ends before the deadline.
      auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
      timeout_ms = ms > 1'000'000 ? 1'000'000 : static_cast<int>(ms);
    }
    pollfd p{fd, POLLOUT, 0};
    int n = ::poll(&p, 1, timeout_ms);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Ready, or an error condition that the next send reports.
    if (n > 0) return 0;
  }
}

}  // namespace

int SocketType(SocketKind kind) {
  switch (kind) {
    case SocketKind::kDatagram:
      return SOCK_DGRAM;
    case SocketKind::kStream:
      return SOCK_STREAM;
    case SocketKind::kSeqPacket:
      return SOCK_SEQPACKET;
  }
  return SOCK_STREAM;
}

const char* NetworkName(SocketKind kind) {
  switch (kind) {
    case SocketKind::kDatagram:
      return "unixgram";
    case SocketKind::kStream:
      return "unix";
    case SocketKind::kSeqPacket:
      return "unixpacket";
  }
  return "unix";
}

UnixConn::~UnixConn() {
  if (fd_ >= 0) ::close(fd_);
}

UnixConn::UnixConn(UnixConn&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      description_(std::move(other.description_)),
      has_deadline_(other.has_deadline_),
      deadline_(other.deadline_) {}

UnixConn& UnixConn::operator=(UnixConn&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    description_ = std::move(other.description_);
    has_deadline_ = other.has_deadline_;
    deadline_ = other.deadline_;
  }
  return *this;
}

void UnixConn::SetWriteDeadline(std::chrono::steady_clock::time_point deadline) {
  has_deadline_ = true;
  deadline_ = deadline;
}

errors::Error UnixConn::Write(std::string_view data, std::size_t* written) {
  std::size_t done = 0;
  if (written != nullptr) *written = 0;
  if (fd_ < 0) return errors::New("write: use of closed network connection");
  // The loop runs at least once, so an empty text still goes out as an
  // empty message on a datagram socket.
  do {
    if (has_deadline_ && std::chrono::steady_clock::now() >= deadline_) {
      return errors::Errorf("write {}: i/o timeout", description_);
    }
    ssize_t n = ::send(fd_, data.data() + done, data.size() - done, kSendFlags);
    if (n >= 0) {
      done += static_cast<std::size_t>(n);
      if (written != nullptr) *written = done;
      continue;
    }
    int err = errno;
    if (err == EINTR) continue;
    if (err != EAGAIN && err != EWOULDBLOCK) return errors::SystemError("write", description_, err);
    int wait = WaitWritable(fd_, has_deadline_, deadline_);
    if (wait == ETIMEDOUT) return errors::Errorf("write {}: i/o timeout", description_);
    if (wait != 0) return errors::SystemError("write", description_, wait);
  } while (done < data.size());
  return {};
}

errors::Error UnixConn::PeerUid(unsigned* uid) const {
  if (fd_ < 0) return errors::New("peer credentials: use of closed network connection");
#if defined(SO_PEERCRED)
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &cred, &len) < 0) {
    return errors::SystemError("peer credentials", description_, errno);
  }
  *uid = static_cast<unsigned>(cred.uid);
#else
  uid_t euid = 0;
  gid_t egid = 0;
  if (::getpeereid(fd_, &euid, &egid) < 0) return errors::SystemError("peer credentials", description_, errno);
  *uid = static_cast<unsigned>(euid);
#endif
  return {};
}

errors::Error UnixConn::Close() {
  if (fd_ < 0) return errors::New("close: use of closed network connection");
  int fd = std::exchange(fd_, -1);
  // The descriptor is released even when close reports an error.
  if (::close(fd) < 0) return errors::SystemError("close", description_, errno);
  return {};
}

errors::Error DialUnix(SocketKind kind, const std::string& path, UnixConn* conn) {
  std::string what = std::string(NetworkName(kind)) + " " + path;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path needs its terminating NUL inside sun_path; an empty path names
  // nothing that can be connected to.
  if (path.empty() || path.size() >= sizeof addr.sun_path || path.find('\0') != std::string::npos) {
    return errors::SystemError("dial", what, EINVAL);
  }
  std::memcpy(addr.sun_path, path.data(), path.size());

  int fd = NewSocket(SocketType(kind));
  if (fd < 0) return errors::SystemError("dial", what, errno);
  UnixConn made(fd, what);
  // The socket is non-blocking already, so a listener with a full queue
  // fails the connect instead of holding the caller.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) < 0) {
    return errors::SystemError("dial", what, errno);
  }
  *conn = std::move(made);
  return {};
}

}  // namespace orchard::platform::net
