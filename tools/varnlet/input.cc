#include "tools/varnlet/input.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

namespace tools::varnlet {

std::int64_t DropInput(std::int64_t count) {
  char buffer[16384];
  std::int64_t done = 0;
  while (count < 0 || done < count) {
    const std::size_t want =
        count < 0 ? sizeof buffer
                  : static_cast<std::size_t>(std::min<std::int64_t>(count - done, sizeof buffer));
    const ssize_t got = ::read(STDIN_FILENO, buffer, want);
    if (got > 0) {
      done += got;
      continue;
    }
    if (got == 0) break;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) break;
    // A descriptor the harness made non-blocking: wait for input, or its
    // end, or an error, which the next read reports.
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, -1) < 0 && errno != EINTR) break;
  }
  return done;
}

void CloseInput() {
  // As for the output streams: /dev/null takes the number, which closes the
  // pipe the writer holds all the same.
  const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, STDIN_FILENO);
    ::close(null);
  } else {
    ::close(STDIN_FILENO);
  }
}

}  // namespace tools::varnlet
