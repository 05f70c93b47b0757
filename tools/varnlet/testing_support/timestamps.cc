/*
 * Replaces well-formed timestamp values in the tool's output with TS, so that texts from different
 * moments compare equal. MaskTimestamps finds the candidates by their key, and IsRFC3339Seconds
 * decides which are masked.
 */
#include "tools/varnlet/testing_support/timestamps.h"

namespace tools::varnlet::testing_support {
namespace {

// "YYYY-MM-DDTHH:MM:SS" followed by "Z" or "+HH:MM" / "-HH:MM".
bool IsRFC3339Seconds(std::string_view v) {
  constexpr std::string_view kDate = "dddd-dd-ddTdd:dd:dd";
  constexpr std::string_view kOffset = "+dd:dd";
  const auto matches = [](std::string_view s, std::string_view pattern) {
    if (s.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const bool ok = pattern[i] == 'd'   ? s[i] >= '0' && s[i] <= '9'
                      : pattern[i] == '+' ? s[i] == '+' || s[i] == '-'
                                          : s[i] == pattern[i];
      if (!ok) return false;
    }
    return true;
  };
  if (v.size() < kDate.size() || !matches(v.substr(0, kDate.size()), kDate)) return false;
  // What follows the first 19 characters must be the zone alone, so fractional seconds such as .5Z
  // fail.
  const std::string_view zone = v.substr(kDate.size());
  return zone == "Z" || matches(zone, kOffset);
}

}  // namespace

std::string MaskTimestamps(std::string_view text) {
  constexpr std::string_view kKey = "\"timestamp\":\"";
  std::string masked;
  std::size_t copied = 0;
  for (std::size_t at = text.find(kKey); at != std::string_view::npos;
       at = text.find(kKey, at + 1)) {
    const std::size_t value = at + kKey.size();
    const std::size_t end = text.find('"', value);
    // Without a closing quote there is no complete value; the append after the loop copies the
    // rest as it is.
    if (end == std::string_view::npos) break;
    if (!IsRFC3339Seconds(text.substr(value, end - value))) continue;
    masked.append(text.substr(copied, value - copied));
    masked += "TS";
    // Resumes at the closing quote, so "timestamp":"2021-06-01T12:00:00Z" becomes
    // "timestamp":"TS".
    copied = end;
  }
  masked.append(text.substr(copied));
  return masked;
}

}  // namespace tools::varnlet::testing_support
