#include "tools/varnlet/input.h"

#include <fcntl.h>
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
    return InputRead::kEnded;
  }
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
