// The ending hazards: a chosen exit status, death by a signal, a stream
// closed while the other goes on, and a process that ignores the signals
// that ask it to end.
#include <unistd.h>

#include <csignal>

#include "orchard/platform/io/io.h"
#include "orchard/platform/process/process.h"
#include "orchard/platform/process/signals.h"
#include "tools/varnlet/hazards.h"
#include "tools/varnlet/process_endings.h"
#include "tools/varnlet/refusal.h"
#include "tools/varnlet/writer.h"

namespace tools::varnlet {

namespace platform = orchard::platform;
namespace {

constexpr NumberRange kExitStatuses{"an exit status", 0, kMaxExitStatus};
constexpr NumberRange kEndingSignals{"the number of a signal that ends a process", 0, 0, {},
                                     platform::process::SignalEndsProcess};
// What a signal that did not end the process shows the tool can take.
constexpr NumberRange kKillingSignals{"a signal that this process can be killed by", 0, 0, {},
                                      platform::process::SignalEndsProcess};

// One message on each stream, as ExitWithStatus and KillWithSignal write.
void WriteBothStreams(MessageWriter& w, std::int64_t n) {
  (void)w.WriteBody(w.Out(), kOutputBody, n);
  (void)w.WriteBody(w.Err(), kStatusBody, n);
}

}  // namespace

void ExitWithStatus(MessageWriter& w, std::int64_t n) {
  RequireInRange(w.Scenario(), n, kExitStatuses);
  WriteBothStreams(w, n);
  platform::process::Exit(static_cast<int>(n));
}

void KillWithSignal(MessageWriter& w, std::int64_t n) {
  RequireInRange(w.Scenario(), n, kEndingSignals);
  WriteBothStreams(w, n);
  DieBySignal(static_cast<int>(n));
  // Not reached: the signal's default action has ended the process.
  RefuseNumber(w.Scenario(), n, kKillingSignals);
}

void CloseStdout(MessageWriter& w, std::int64_t n) {
  platform::io::Writer& out = w.Out();
  for (std::int64_t i = 0; i < n && !out.Gone(); ++i) (void)w.WriteBody(out, kOutputBody, i);
  CloseStream(STDOUT_FILENO);
  platform::io::Writer& err = w.Err();
  for (std::int64_t i = 0; i < n && !err.Gone(); ++i) (void)w.WriteBody(err, kStatusBody, i);
}

void IgnoreSigterm(MessageWriter& w, std::int64_t n) {
  // Before the status line: a harness that has read it may signal at once.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, SIG_IGN);
  (void)w.WriteBody(w.Err(), kStatusBody, n);
  WaitSecondsOrForever(n);
}

}  // namespace tools::varnlet
