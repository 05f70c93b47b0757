/*
 * Tells whether a signal number ends a process by default: a fixed list is searched first, then
 * the real-time range, and every other number gives false.
 */
#include "orchard/platform/process/signals.h"

#include <csignal>

namespace orchard::platform::process {

bool SignalEndsProcess(std::int64_t n) {
  constexpr int kEnding[] = {
      SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,    SIGKILL, SIGUSR1,
      SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
      SIGSTKFLT,
#endif
#ifdef SIGPOLL
      SIGPOLL,
#endif
#ifdef SIGPWR
      SIGPWR,
#endif
  };
  for (const int s : kEnding) {
    if (n == s) return true;
  }
#ifdef SIGRTMIN
  // SIGRTMIN and SIGRTMAX may be known only at run time, so the constexpr list cannot hold them.
  if (n >= SIGRTMIN && n <= SIGRTMAX) return true;
#endif
  return false;
}

}  // namespace orchard::platform::process
