// How a scenario refuses a -b number it cannot use, and the exit statuses
// of a run that cannot go on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tools::varnlet {

// Exit status of a run refused before it wrote anything: a -b number or a
// transcript the scenario cannot use. That of a command-line error.
inline constexpr int kUsageExitStatus = 2;

// Exit status of a run that began and could not go on (FailRun).
inline constexpr int kFailedRunExitStatus = 1;

// Exit status of a scenario that could not get the memory for its line:
// that of a run that failed.
inline constexpr int kNoMemoryExitStatus = kFailedRunExitStatus;

// The numbers a scenario takes with -b, as its refusal names them: either
// the range from `min` to `max` ("<what> from <min> to <max><unit>", or
// "<what> of at most <max><unit>" when there is no lower bound), or, when
// `accepts` is set, the numbers it accepts ("<what>" alone).
struct NumberRange {
  std::string_view what;  // "an exit status", "a wait", ...
  std::int64_t min;       // INT64_MIN for no lower bound
  std::int64_t max;
  std::string_view unit = {};             // " milliseconds", " bytes", or empty
  bool (*accepts)(std::int64_t) = nullptr;  // instead of min and max

  // Whether `n` is one of the numbers.
  bool Contains(std::int64_t n) const { return accepts ? accepts(n) : min <= n && n <= max; }

  // What the refusal says the scenario takes, e.g. "an exit status from 0
  // to 255".
  std::string Text() const;
};

// Refuses the number of `scenario`: writes "<scenario>: -b <n> is out of
// range: <range.Text()>.\n" to standard error and ends the process with
// kUsageExitStatus. Call before the scenario writes anything.
[[noreturn]] void RefuseNumber(std::string_view scenario, std::int64_t n, const NumberRange& range);

// Refuses `n` with RefuseNumber unless `range` contains it.
inline void RequireInRange(std::string_view scenario, std::int64_t n, const NumberRange& range) {
  if (!range.Contains(n)) RefuseNumber(scenario, n, range);
}

// Writes "<scenario>: " and `what` as one line to standard error and ends
// the process with `status`: for a run that cannot go on.
[[noreturn]] void FailRun(std::string_view scenario, std::string_view what, int status);

}  // namespace tools::varnlet
