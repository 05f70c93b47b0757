// The ending hazards: a chosen exit status, death by a signal, a stream
// closed while the other goes on, and a process that ignores the signals
// that ask it to end.
#include <unistd.h>

#include <csignal>

#include "orchard/platform/io/io.h"
#include "orchard/platform/process/process.h"
#include "orchard/platform/process/signals.h"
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

}  // namespace

void ExitWithStatus(std::int64_t n) {
  if (n < 0 || n > 255) RefuseNumber("EXIT_WITH_STATUS", n, "an exit status from 0 to 255");
  WriteBothStreams(n);
  platform::process::Exit(static_cast<int>(n));
}

void KillWithSignal(std::int64_t n) {
  if (!platform::process::SignalEndsProcess(n)) {
    RefuseNumber("KILL_WITH_SIGNAL", n, "the number of a signal that ends a process");
  }
  WriteBothStreams(n);
  DieBySignal(static_cast<int>(n));
  // Not reached: the signal's default action has ended the process.
  RefuseNumber("KILL_WITH_SIGNAL", n, "a signal that this process can be killed by");
}

void CloseStdout(std::int64_t n) {
  platform::io::Writer& out = platform::io::Stdout();
  for (std::int64_t i = 0; i < n && !out.Gone(); ++i) {
    WriteLineIgnoringFailure(out, EncodeOutputLine(i));
  }
  CloseStream(STDOUT_FILENO);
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
