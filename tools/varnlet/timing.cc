// The timing hazards: lines that arrive over time, a process that stops
// writing without ending, and one that starts writing late.
#include <chrono>
#include <thread>

#include "orchard/platform/io/io.h"
#include "tools/varnlet/hazards.h"
#include "tools/varnlet/process_endings.h"
#include "tools/varnlet/refusal.h"
#include "tools/varnlet/writer.h"

namespace tools::varnlet {

namespace platform = orchard::platform;
namespace {

constexpr NumberRange kSlowStarts{"a wait", 0, kMaxSlowStart, " milliseconds"};

}  // namespace

void WritePaced(MessageWriter& w, std::int64_t n) {
  platform::io::Writer& out = w.Out();
  for (std::int64_t i = 0; i < n && !out.Gone(); ++i) {
    if (i > 0) std::this_thread::sleep_for(kPaceInterval);
    (void)w.WriteBody(out, kOutputBody, i);
  }
}

void Hang(MessageWriter& w, std::int64_t n) {
  (void)w.WriteBody(w.Err(), kStatusBody, n);
  WaitSecondsOrForever(n);
}

void SlowStart(MessageWriter& w, std::int64_t n) {
  RequireInRange(w.Scenario(), n, kSlowStarts);
  std::this_thread::sleep_for(std::chrono::milliseconds(n));
  (void)w.WriteBody(w.Out(), kOutputBody, n);
}

}  // namespace tools::varnlet
