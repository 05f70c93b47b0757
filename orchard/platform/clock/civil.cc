#include "orchard/platform/clock/civil.h"

namespace orchard::platform::clock {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Division that rounds toward negative infinity, so instants before the
// epoch fall on the right day.
constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

constexpr std::int64_t FloorMod(std::int64_t a, std::int64_t b) {
  const std::int64_t r = a % b;
  return (r != 0 && (r < 0) != (b < 0)) ? r + b : r;
}

// The calendar date of day number `days` (0 is 1970-01-01). Works in 400-year
// eras starting on 1 March, where leap days fall at the end of a year.
void DateFromDays(std::int64_t days, Civil& c) {
  const std::int64_t z = days + 719468;  // days since 0000-03-01
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;                                       // [0, 146096]
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                // [0, 365]
  const std::int64_t mp = (5 * doy + 2) / 153;                                     // March is 0
  c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  c.year = yoe + era * 400 + (c.month <= 2 ? 1 : 0);
}

// The day number (0 is 1970-01-01) of a date: the inverse of DateFromDays.
std::int64_t DaysFromDate(std::int64_t year, std::int64_t month, std::int64_t day) {
  year += FloorDiv(month - 1, 12);
  month = FloorMod(month - 1, 12) + 1;
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = FloorDiv(year, 400);
  const std::int64_t yoe = year - era * 400;  // [0, 399]
  const std::int64_t doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;  // [0, 146096]
  return era * 146097 + doe - 719468;
}

}  // namespace

std::int64_t FromCivil(const Civil& c, std::int32_t offset) {
  return DaysFromDate(c.year, c.month, c.day) * kSecondsPerDay + c.hour * 3600LL + c.minute * 60LL +
         c.second - offset;
}

Civil ToCivil(const Time& t) {
  // Shift within the day first: adding the offset to `seconds` itself could
  // overflow at the ends of the range.
  std::int64_t days = FloorDiv(t.seconds, kSecondsPerDay);
  std::int64_t second_of_day = FloorMod(t.seconds, kSecondsPerDay) + t.offset;
  days += FloorDiv(second_of_day, kSecondsPerDay);
  second_of_day = FloorMod(second_of_day, kSecondsPerDay);

  Civil c;
  DateFromDays(days, c);
  c.hour = static_cast<int>(second_of_day / 3600);
  c.minute = static_cast<int>(second_of_day / 60 % 60);
  c.second = static_cast<int>(second_of_day % 60);
  return c;
}

}  // namespace orchard::platform::clock
