// The timing hazards: lines that arrive over time, and a process that stops
// writing without ending.
#include <unistd.h>

#include <algorithm>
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
  if (n <= 0) {
    for (;;) ::pause();  // until a signal ends the process
  }
  // In steps of a day at most, so that no duration overflows.
  constexpr std::int64_t kStep = 86400;
  for (std::int64_t left = n; left > 0; left -= std::min(left, kStep)) {
    std::this_thread::sleep_for(std::chrono::seconds(std::min(left, kStep)));
  }
}

}  // namespace tools::varnlet
