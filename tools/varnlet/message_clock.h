// The time that the tool's messages carry: the wall clock, or one instant
// that VARNLET_TIME fixes.
#pragma once

#include <cstdint>
#include <optional>

#include "orchard/platform/clock/clock.h"

namespace tools::varnlet {

// Tells each message its time: the current wall-clock time in the local
// zone, or a fixed instant shown in the local zone (the zone's offset at
// that instant). A plain value; reading it is safe from any thread.
class MessageClock {
 public:
  // A clock that runs.
  MessageClock() = default;

  // A clock stopped at `seconds` since the epoch.
  static MessageClock FixedAt(std::int64_t seconds) { return MessageClock(seconds); }

  // The whole seconds a message made now carries; the caller reads the
  // zone's offset for them (orchard::platform::clock::Local).
  std::int64_t Seconds() const { return fixed_ ? *fixed_ : orchard::platform::clock::NowSeconds(); }

 private:
  explicit MessageClock(std::int64_t seconds) : fixed_(seconds) {}

  std::optional<std::int64_t> fixed_;
};

}  // namespace tools::varnlet
