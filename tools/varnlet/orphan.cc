// The ending hazard of a process that outlives the tool: a process of the
// tool's own that keeps its standard output and standard error open after
// the tool has exited, so that its readers see the end of the streams only
// when that process ends.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

#include "tools/varnlet/hazards.h"
#include "tools/varnlet/process_endings.h"
#include "tools/varnlet/refusal.h"
#include "tools/varnlet/writer.h"

namespace tools::varnlet {

namespace {

// The highest descriptor to close one by one when the kernel cannot close
// a range: the soft limit on open files, but no more than this.
constexpr rlim_t kMaxDescriptorsToClose = 1 << 16;

constexpr NumberRange kHoldSeconds{"a number of seconds", 1, kMaxOrphanHold};

// The process that holds the streams, right after fork: the tool may have
// threads, so only async-signal-safe calls are made from here on. Keeps
// descriptors 1 and 2 and closes every other, takes back the tool's signal
// handlers (a signal now ends it, as it would any process), sleeps for
// `hold` and exits.
[[noreturn]] void HoldStreams(timespec hold, int last_fd) {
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

void OrphanHoldsOutput(MessageWriter& w, std::int64_t n) {
  RequireInRange(w.Scenario(), n, kHoldSeconds);
  (void)w.WriteBody(w.Out(), kOutputBody, n);
  rlimit files = {};
  const rlim_t limit = ::getrlimit(RLIMIT_NOFILE, &files) == 0 ? files.rlim_cur : RLIM_INFINITY;
  const int last_fd = static_cast<int>(limit < kMaxDescriptorsToClose ? limit : kMaxDescriptorsToClose);
  // Signals stay blocked across fork, so that no handler of the tool runs in
  // the new process before it has taken them back.
  sigset_t all;
  sigset_t old;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &old);
  const pid_t pid = ::fork();
  if (pid == 0) HoldStreams({.tv_sec = static_cast<time_t>(n), .tv_nsec = 0}, last_fd);
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  // No process to be had: hold the streams here, so the readers still see
  // their end n seconds later.
  if (pid < 0) WaitSecondsOrForever(n);
}

}  // namespace tools::varnlet
