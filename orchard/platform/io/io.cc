#include "orchard/platform/io/io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace orchard::platform::io {
namespace {

// Waits until `fd` can take more bytes, for a descriptor in non-blocking
// mode whose write would have blocked. Returns 0 when a write may be tried
// again (also when the descriptor reports an error or a hang-up: the next
// write then tells which), or the errno that ended the wait.
int WaitWritable(int fd) {
  pollfd p{.fd = fd, .events = POLLOUT, .revents = 0};
  for (;;) {
    const int ready = ::poll(&p, 1, -1);
    if (ready > 0) return (p.revents & POLLNVAL) != 0 ? EBADF : 0;
    if (ready < 0 && errno != EINTR) return errno;
  }
}

}  // namespace

errors::Error FdWriter::Write(std::string_view data) {
  if (int gone = gone_errno_.load(std::memory_order_relaxed); gone != 0) {
    return errors::SystemError("write", name_, gone);
  }
  // The common case, the whole text taken by one write, costs one compare;
  // everything else is WriteRest's.
  const ssize_t n = ::write(fd_, data.data(), data.size());
  if (n >= 0 && static_cast<std::size_t>(n) == data.size()) return {};
  return WriteRest(data, n, n < 0 ? errno : 0);
}

errors::Error FdWriter::WriteRest(std::string_view data, ssize_t n, int failure) {
  for (;;) {
    if (n >= 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
      if (data.empty()) return {};
    } else if (failure == EINTR) {
      // Interrupted before anything was written: try again.
    } else if (failure == EAGAIN || failure == EWOULDBLOCK) {
      // A non-blocking descriptor whose reader is behind: not a failure,
      // only "not yet". Wait, then write the rest of the same text.
      if (const int ended = WaitWritable(fd_); ended != 0) return Fail(ended);
    } else {
      return Fail(failure);
    }
    n = ::write(fd_, data.data(), data.size());
    failure = n < 0 ? errno : 0;
  }
}

errors::Error FdWriter::Fail(int failure) {
  if (failure == EPIPE || failure == EBADF) {
    gone_errno_.store(failure, std::memory_order_relaxed);
  }
  return errors::SystemError("write", name_, failure);
}

errors::Error StringWriter::Write(std::string_view data) {
  text_.append(data);
  return {};
}

Writer& Stdout() {
  static FdWriter* const kWriter = new FdWriter(STDOUT_FILENO, "/dev/stdout");
  return *kWriter;
}

Writer& Stderr() {
  static FdWriter* const kWriter = new FdWriter(STDERR_FILENO, "/dev/stderr");
  return *kWriter;
}

void IgnoreWriteSignals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace orchard::platform::io
