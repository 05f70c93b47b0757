#include "orchard/platform/io/io.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace orchard::platform::io {

errors::Error FdWriter::Write(std::string_view data) {
  if (int gone = gone_errno_.load(std::memory_order_relaxed); gone != 0) {
    return errors::SystemError("write", name_, gone);
  }
  while (!data.empty()) {
    ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      const int failure = errno;
      if (failure == EPIPE || failure == EBADF) {
        gone_errno_.store(failure, std::memory_order_relaxed);
      }
      return errors::SystemError("write", name_, failure);
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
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

void IgnoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace orchard::platform::io
