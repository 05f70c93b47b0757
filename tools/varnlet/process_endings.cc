#include "tools/varnlet/process_endings.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

namespace tools::varnlet {

void WaitSecondsOrForever(std::int64_t n) {
  if (n <= 0) {
    for (;;) ::pause();  // until a signal ends the process
  }
  // In steps of a day at most, so that no duration overflows.
  constexpr std::int64_t kStep = 86400;
  for (std::int64_t left = n; left > 0; left -= std::min(left, kStep)) {
    std::this_thread::sleep_for(std::chrono::seconds(std::min(left, kStep)));
  }
}

void DieBySignal(int signal) {
  // No core file in the harness's directory, whatever the signal.
  const rlimit no_core{.rlim_cur = 0, .rlim_max = 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  std::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal);
}

void CloseStream(int fd) {
  // Closing the descriptor alone would let the next file opened (by the
  // launch logger, say) take its number: put /dev/null there, which closes
  // the stream the reader holds all the same.
  const int null = ::open("/dev/null", (fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
  if (null == fd) {
    // `fd` was not open, and /dev/null took its number: leave it there, as
    // dup2 would have left it, without the close-on-exec flag.
    ::fcntl(fd, F_SETFD, 0);
  } else if (null >= 0) {
    ::dup2(null, fd);
    ::close(null);
  } else {
    ::close(fd);
  }
}

}  // namespace tools::varnlet
