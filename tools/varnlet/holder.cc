#include "tools/varnlet/holder.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "orchard/platform/io/pipe.h"

namespace tools::varnlet {

namespace {

// The highest descriptor to close one by one when the kernel cannot close
// a range: the soft limit on open files, but no more than this.
constexpr rlim_t kMaxDescriptorsToClose = 1 << 16;

// The process that holds the streams, right after fork: the tool may have
// threads, so only async-signal-safe calls are made from here on. Leaves
// the tool's session when asked, keeps descriptors 1 and 2 and closes every
// other (the write end of the tool's wait for it among them), takes back
// the tool's signal handlers, sleeps for `hold` and exits.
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
  // The holder closes its copy of this pipe's write end once it has left
  // the tool's session and process group, and the tool waits for that
  // before it goes on to exit: a harness that kills the tool's group the
  // moment it learns of the exit then never reaches the holder still in it.
  // With no descriptors to spare, the tool does not wait.
  int left[2];
  const bool wait_for_holder =
      orchard::platform::io::OpenPipe(left, orchard::platform::io::kPipeCloseOnExec);
  // Signals stay blocked across fork, so that no handler of the tool runs in
  // the new process before it has taken them back.
  sigset_t all;
  sigset_t old;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &old);
  const pid_t pid = ::fork();
  if (pid == 0) HoldStreams(hold, session, last_fd);
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (wait_for_holder) {
    ::close(left[1]);
    char byte;
    while (pid > 0 && ::read(left[0], &byte, 1) < 0 && errno == EINTR) {
    }
    ::close(left[0]);
  }
  return pid > 0;
}

}  // namespace tools::varnlet
