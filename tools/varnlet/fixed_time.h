// A fixed clock from the environment: golden timestamps without a preloaded
// time-faking library.
#pragma once

#include <cstdint>
#include <string_view>

#include "orchard/platform/errors/errors.h"
#include "tools/varnlet/message_clock.h"

namespace tools::varnlet {

// The environment variable that fixes the time of every message.
inline constexpr char kFixedTimeVariable[] = "VARNLET_TIME";

// Reads the instant a VARNLET_TIME value names: an RFC 3339 date-time such
// as "2021-06-01T12:00:00-07:00" (a fraction of a second is dropped), or
// whole seconds since the epoch, "1622574000", always in base 10 (leading
// zeros change nothing; a minus sign for instants before the epoch). Returns an error whose text names the variable and the value
// for anything else. Safe from any thread.
orchard::platform::errors::Error ParseFixedTime(std::string_view text, std::int64_t* seconds);

// The clock of the run: stopped at the instant VARNLET_TIME names when it
// is set and not empty, running when it is unset or empty. Returns
// ParseFixedTime's error for a value that does not parse, and then leaves
// `clock` as it was. Reads the environment: call before threads that may
// change it start.
orchard::platform::errors::Error ClockFromEnvironment(MessageClock* clock);

}  // namespace tools::varnlet
