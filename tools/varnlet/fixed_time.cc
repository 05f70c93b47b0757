#include "tools/varnlet/fixed_time.h"

#include <charconv>
#include <cstdlib>
#include <optional>

#include "orchard/platform/clock/rfc3339.h"
#include "orchard/platform/errors/errorf.h"
#include "orchard/platform/strconv/strconv.h"

namespace tools::varnlet {

namespace platform = orchard::platform;
namespace {

// Whole seconds: an optional minus sign and decimal digits, nothing else
// (no plus sign, blanks or base prefix, which the flag integers allow).
bool IsWholeSeconds(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Reads whole seconds in base 10 whatever their leading zeros ("0100" is a
// hundred seconds, not an octal 64); false when the value is out of range.
bool ParseWholeSeconds(std::string_view text, std::int64_t* seconds) {
  const char* const end = text.data() + text.size();
  const auto [stop, failure] = std::from_chars(text.data(), end, *seconds, 10);
  return failure == std::errc{} && stop == end;
}

}  // namespace

platform::errors::Error ParseFixedTime(std::string_view text, std::int64_t* seconds) {
  if (IsWholeSeconds(text)) {
    if (ParseWholeSeconds(text, seconds)) return {};
  } else if (const std::optional<std::int64_t> instant = platform::clock::ParseRFC3339(text)) {
    *seconds = *instant;
    return {};
  }
  return platform::errors::Errorf(
      "varnlet: {}={} is neither an RFC 3339 date-time (2021-06-01T12:00:00-07:00) nor "
      "whole seconds since the epoch (1622574000)",
      kFixedTimeVariable, platform::strconv::Quote(text));
}

platform::errors::Error ClockFromEnvironment(MessageClock* clock) {
  const char* const value = std::getenv(kFixedTimeVariable);
  if (value == nullptr || *value == '\0') {
    *clock = MessageClock();
    return {};
  }
  std::int64_t seconds = 0;
  if (platform::errors::Error err = ParseFixedTime(value, &seconds)) return err;
  *clock = MessageClock::FixedAt(seconds);
  return {};
}

}  // namespace tools::varnlet
