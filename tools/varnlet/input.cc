/*
 * Sorts each read(2) of descriptor 0 into three outcomes, and builds on them a read that sleeps in
 * poll(2) until there is something to take.
 */
#include "tools/varnlet/input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tools::varnlet {

InputRead ReadInput(char* buffer, std::size_t size, std::size_t* got) {
  *got = 0;
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, size);
    if (n > 0) {
      *got = static_cast<std::size_t>(n);
      return InputRead::kBytes;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return InputRead::kNotYet;
    // A `size` of 0 also ends here, since read then returns 0.
    return InputRead::kEnded;
  }
}

std::size_t ReadInputOrEnd(char* buffer, std::size_t size) {
  for (;;) {
    std::size_t got = 0;
    switch (ReadInput(buffer, size, &got)) {
      case InputRead::kBytes:
        return got;
      case InputRead::kEnded:
        return 0;
      case InputRead::kNotYet:
        break;
    }
    pollfd in{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0};
    // `revents` goes unread: a hangup wakes poll too, and the next read tells bytes from the end.
    if (::poll(&in, 1, -1) < 0 && errno != EINTR) return 0;
  }
}

}  // namespace tools::varnlet
