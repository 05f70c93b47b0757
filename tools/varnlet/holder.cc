#include "tools/varnlet/holder.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace tools::varnlet {

namespace {

// The highest descriptor to close one by one when the kernel cannot close
// a range: the soft limit on open files, but no more than this.
constexpr rlim_t kMaxDescriptorsToClose = 1 << 16;

// The process that holds the streams, right after fork: the tool may have
// threads, so only async-signal-safe calls are made from here on. Leaves
// the tool's session when asked, keeps descriptors 1 and 2 and closes every
// other, takes back the tool's signal handlers, sleeps for `hold` and
// exits.
[[noreturn]] void HoldStreams(timespec hold, HolderSession session, int last_fd) {
  // A forked child is never a group leader, so this only fails for want of
  // the call itself; the holder then stays in the tool's session.
  if (session == HolderSession::kOwn) (void)::setsid();
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction old = {};
    if (::sigaction(signal, nullptr, &old) != 0) continue;
    if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_IGN) {
      ::sigaction(signal, &default_action, nullptr);
    }
  }
  ::close(STDIN_FILENO);
  bool closed = false;
#ifdef SYS_close_range
  closed = ::syscall(SYS_close_range, 3U, ~0U, 0U) == 0;
#endif
  for (int fd = 3; !closed && fd <= last_fd; ++fd) ::close(fd);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  while (::nanosleep(&hold, &hold) != 0 && errno == EINTR) {
  }
  ::_exit(0);
}

}  // namespace

bool StartHolder(timespec hold, HolderSession session) {
  rlimit files = {};
  const rlim_t limit = ::getrlimit(RLIMIT_NOFILE, &files) == 0 ? files.rlim_cur : RLIM_INFINITY;
  const int last_fd =
      static_cast<int>(limit < kMaxDescriptorsToClose ? limit : kMaxDescriptorsToClose);
  // Signals stay blocked across fork, so that no handler of the tool runs in
  // the new process before it has taken them back.
  sigset_t all;
  sigset_t old;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &old);
  const pid_t pid = ::fork();
  if (pid == 0) HoldStreams(hold, session, last_fd);
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return pid > 0;
}

}  // namespace tools::varnlet
