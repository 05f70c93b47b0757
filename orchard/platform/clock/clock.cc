#include "orchard/platform/clock/clock.h"

#include <time.h>

#include <atomic>

namespace orchard::platform::clock {
namespace {

// Bumped by ReloadLocalZone; a cache entry from an older generation is stale.
constinit std::atomic<std::uint64_t> zone_generation{1};

// The offset of one second. A zone's offset can only change from one second
// to the next, so the epoch second is a complete key.
struct OffsetCache {
  std::uint64_t generation = 0;  // 0: empty
  std::int64_t seconds = 0;
  std::int32_t offset = 0;
};

thread_local constinit OffsetCache cache{};

void LoadZoneOnce() {
  // A function-local static: once initialised it costs a load, and unlike
  // std::call_once it makes no system call when nobody was waiting.
  [[maybe_unused]] static const bool kLoaded = [] {
    ::tzset();
    return true;
  }();
}

std::int32_t ConvertOffset(std::int64_t seconds) {
  LoadZoneOnce();
  const time_t t = static_cast<time_t>(seconds);
  struct tm local {};
  if (::localtime_r(&t, &local) == nullptr) return 0;
  return static_cast<std::int32_t>(local.tm_gmtoff);
}

}  // namespace

std::int32_t LocalOffset(std::int64_t seconds) {
  const std::uint64_t generation = zone_generation.load(std::memory_order_acquire);
  if (cache.generation == generation && cache.seconds == seconds) return cache.offset;
  const std::int32_t offset = ConvertOffset(seconds);
  cache = {generation, seconds, offset};
  return offset;
}

Time Local(std::int64_t seconds, std::int32_t nanoseconds) {
  return Time{seconds, nanoseconds, LocalOffset(seconds)};
}

Time Now() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return Local(static_cast<std::int64_t>(now.tv_sec), static_cast<std::int32_t>(now.tv_nsec));
}

void ReloadLocalZone() {
  LoadZoneOnce();
  ::tzset();
  zone_generation.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace orchard::platform::clock
