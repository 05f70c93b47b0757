// The ending hazards: a chosen exit status, death by a signal, a stream
// closed while the other goes on, and a process that ignores the signals
// that ask it to end.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "orchard/platform/io/io.h"
#include "orchard/platform/process/process.h"
#include "tools/varnlet/hazard_lines.h"
#include "tools/varnlet/hazards.h"

namespace tools::varnlet {

namespace platform = orchard::platform;
namespace {

// One message on each stream, as ExitWithStatus and KillWithSignal write.
void WriteBothStreams(std::int64_t n) {
  WriteLineIgnoringFailure(platform::io::Stdout(), EncodeOutputLine(n));
  WriteLineIgnoringFailure(platform::io::Stderr(), EncodeStatusLine(n));
}

// Whether the default action of signal `n` ends the process: the signals
// that POSIX gives the action "terminate" or "terminate with a core", and
// the real-time ones. Not 0, not the signals that are ignored, stop or
// continue by default.
bool EndsTheProcess(std::int64_t n) {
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
  for (int s : kEnding) {
    if (n == s) return true;
  }
#ifdef SIGRTMIN
  if (n >= SIGRTMIN && n <= SIGRTMAX) return true;
#endif
  return false;
}

}  // namespace

void ExitWithStatus(std::int64_t n) {
  if (n < 0 || n > 255) RefuseNumber("EXIT_WITH_STATUS", n, "an exit status from 0 to 255");
  WriteBothStreams(n);
  platform::process::Exit(static_cast<int>(n));
}

void KillWithSignal(std::int64_t n) {
  if (!EndsTheProcess(n)) {
    RefuseNumber("KILL_WITH_SIGNAL", n, "the number of a signal that ends a process");
  }
  WriteBothStreams(n);
  const int signal = static_cast<int>(n);
  // No core file in the harness's directory, whatever the signal.
  const rlimit no_core{.rlim_cur = 0, .rlim_max = 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  std::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal);
  // Not reached: the signal's default action has ended the process.
  RefuseNumber("KILL_WITH_SIGNAL", n, "a signal that this process can be killed by");
}

void CloseStdout(std::int64_t n) {
  platform::io::Writer& out = platform::io::Stdout();
  for (std::int64_t i = 0; i < n && !out.Gone(); ++i) {
    WriteLineIgnoringFailure(out, EncodeOutputLine(i));
  }
  // Closing descriptor 1 alone would let the next file opened (by the launch
  // logger, say) take its number: put /dev/null there, which closes the
  // stream the reader holds all the same.
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
  } else {
    ::close(STDOUT_FILENO);
  }
  platform::io::Writer& err = platform::io::Stderr();
  for (std::int64_t i = 0; i < n && !err.Gone(); ++i) {
    WriteLineIgnoringFailure(err, EncodeStatusLine(i));
  }
}

void IgnoreSigterm(std::int64_t n) {
  // Before the status line: a harness that has read it may signal at once.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, SIG_IGN);
  WriteLineIgnoringFailure(platform::io::Stderr(), EncodeStatusLine(n));
  WaitSecondsOrForever(n);
}

}  // namespace tools::varnlet
