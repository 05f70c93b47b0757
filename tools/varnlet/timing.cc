// The timing hazards: lines that arrive over time, a process that stops
// writing without ending, and one that starts writing late.
#include <chrono>
#include <thread>

#include "orchard/platform/io/io.h"
#include "tools/varnlet/hazard_lines.h"
#include "tools/varnlet/hazards.h"

namespace tools::varnlet {

namespace platform = orchard::platform;

void WritePaced(std::int64_t n) {
  platform::io::Writer& out = platform::io::Stdout();
  for (std::int64_t i = 0; i < n && !out.Gone(); ++i) {
    if (i > 0) std::this_thread::sleep_for(kPaceInterval);
    WriteLineIgnoringFailure(out, EncodeOutputLine(i));
  }
}

void Hang(std::int64_t n) {
  WriteLineIgnoringFailure(platform::io::Stderr(), EncodeStatusLine(n));
  WaitSecondsOrForever(n);
}

void SlowStart(std::int64_t n) {
  if (n < 0 || n > kMaxSlowStart) {
    RefuseNumber("SLOW_START", n, "a wait from 0 to 3600000 milliseconds");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(n));
  WriteLineIgnoringFailure(platform::io::Stdout(), EncodeOutputLine(n));
}

}  // namespace tools::varnlet
