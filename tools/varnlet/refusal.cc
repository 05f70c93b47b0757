/*
 * Words the refusal of a number and ends the process: RefuseNumber puts the range's text into the
 * message and hands it to FailRun, which writes the line and exits.
 */
#include "tools/varnlet/refusal.h"

#include <limits>

#include "orchard/platform/io/io.h"
#include "orchard/platform/process/process.h"
#include "tools/varnlet/numbered.h"

namespace tools::varnlet {

namespace platform = orchard::platform;

std::string NumberRange::Text() const {
  std::string text(what);
  // Like Contains, this ignores min and max once accepts is set.
  if (accepts != nullptr) return text;
  if (min != std::numeric_limits<std::int64_t>::min()) text += Numbered(" from ", min, "");
  text += Numbered(min != std::numeric_limits<std::int64_t>::min() ? " to " : " of at most ", max,
                   unit);
  return text;
}

void FailRun(std::string_view scenario, std::string_view what, int status) {
  std::string line(scenario);
  line += ": ";
  line += what;
  line += '\n';
  (void)platform::io::Stderr().Write(line);
  // The write's result is dropped above, so a failed write still ends in this status.
  platform::process::Exit(status);
}

void RefuseNumber(std::string_view scenario, std::int64_t n, const NumberRange& range) {
  FailRun(scenario, Numbered("-b ", n, " is out of range: ") + range.Text() + ".", kUsageExitStatus);
}

}  // namespace tools::varnlet
