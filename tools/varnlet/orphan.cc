// The ending hazards of a process that outlives the tool: a process of the
// tool's own that keeps its standard output and standard error open after
// the tool has exited, so that its readers see the end of the streams only
// when that process ends; in the tool's process group, or in a session of
// its own.
#include <ctime>

#include "tools/varnlet/hazards.h"
#include "tools/varnlet/holder.h"
#include "tools/varnlet/process_endings.h"
#include "tools/varnlet/refusal.h"
#include "tools/varnlet/writer.h"

namespace tools::varnlet {

namespace {

constexpr NumberRange kHoldSeconds{"a number of seconds", 1, kMaxOrphanHold};

// A holder in `session` for n seconds, then the output message. The holder
// starts first, so that a harness that has read the line knows the streams
// are held: a kill of the tool, or of its group, that follows the line
// cannot come before the holder and end the streams with the tool.
void HoldOutput(MessageWriter& w, std::int64_t n, HolderSession session) {
  RequireInRange(w.Scenario(), n, kHoldSeconds);
  const bool started = StartHolder({.tv_sec = static_cast<time_t>(n), .tv_nsec = 0}, session);
  (void)w.WriteBody(w.Out(), kOutputBody, n);
  // No process to be had: hold the streams here, so the readers still see
  // their end n seconds later.
  if (!started) WaitSecondsOrForever(n);
}

}  // namespace

void OrphanHoldsOutput(MessageWriter& w, std::int64_t n) {
  HoldOutput(w, n, HolderSession::kTools);
}

void DetachedHoldsOutput(MessageWriter& w, std::int64_t n) {
  HoldOutput(w, n, HolderSession::kOwn);
}

}  // namespace tools::varnlet
