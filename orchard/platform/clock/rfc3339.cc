#include "orchard/platform/clock/rfc3339.h"

#include <cstdint>
#include <cstring>

#include "orchard/platform/clock/civil.h"

namespace orchard::platform::clock {
namespace {

// Appends the decimal digits of `v`, zero-padded to at least `width`.
char* PutDigits(char* p, std::uint64_t v, int width) {
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n < width) digits[n++] = '0';
  while (n > 0) *p++ = digits[--n];
  return p;
}

char* PutTwo(char* p, int v) { return PutDigits(p, static_cast<std::uint64_t>(v), 2); }

char* PutYear(char* p, std::int64_t year) {
  std::uint64_t magnitude = static_cast<std::uint64_t>(year);
  if (year < 0) {
    *p++ = '-';
    magnitude = 0 - magnitude;
  }
  return PutDigits(p, magnitude, 4);
}

char* PutZone(char* p, std::int32_t offset) {
  if (offset == 0) {
    *p++ = 'Z';
    return p;
  }
  *p++ = offset < 0 ? '-' : '+';
  const std::uint64_t magnitude =
      offset < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(offset))
                 : static_cast<std::uint64_t>(offset);
  p = PutDigits(p, magnitude / 3600, 2);
  *p++ = ':';
  return PutDigits(p, magnitude / 60 % 60, 2);
}

// Whether the wall-clock reading `c` in a zone of `offset` seconds can be
// written as RFC 3339 that validators take: a year from 0001 to 9999 (year
// 0 fits the digits, but date-time checkers refuse it, as calendars without
// a year 0 do) and an offset of less than a day.
bool Expressible(const Civil& c, std::int32_t offset) {
  constexpr std::int32_t kDay = 24 * 3600;
  return c.year >= 1 && c.year <= 9999 && offset > -kDay && offset < kDay;
}

// Out of line: callers mostly hit the cache of FormatRFC3339, whose path
// stays short without this function's frame.
[[gnu::noinline]] std::size_t Format(const Time& t, char* const start) {
  Civil c = ToCivil(t);
  std::int32_t offset = t.offset;
  if (!Expressible(c, offset)) {
    // The same instant in UTC keeps to the form wherever its year allows.
    offset = 0;
    c = ToCivil(Time{.seconds = t.seconds, .nanoseconds = t.nanoseconds, .offset = 0});
  }
  char* p = PutYear(start, c.year);
  *p++ = '-';
  p = PutTwo(p, c.month);
  *p++ = '-';
  p = PutTwo(p, c.day);
  *p++ = 'T';
  p = PutTwo(p, c.hour);
  *p++ = ':';
  p = PutTwo(p, c.minute);
  *p++ = ':';
  p = PutTwo(p, c.second);
  p = PutZone(p, offset);
  return static_cast<std::size_t>(p - start);
}

// Reads `width` decimal digits at `pos`; -1 when they are not all digits.
int ReadDigits(std::string_view text, std::size_t pos, std::size_t width) {
  if (pos + width > text.size()) return -1;
  int v = 0;
  for (std::size_t i = pos; i < pos + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The text of one whole second in one zone.
struct LastText {
  bool valid = false;
  std::int64_t seconds = 0;
  std::int32_t offset = 0;
  std::size_t size = 0;
  char text[kRFC3339MaxSize] = {};
};

}  // namespace

std::string_view FormatRFC3339(const Time& t, std::span<char, kRFC3339MaxSize> buf) {
  // The text depends only on the whole second and the offset, and callers
  // mostly format one second many times in a row: keep the last text of
  // each thread.
  thread_local constinit LastText last{};
  if (!last.valid || last.seconds != t.seconds || last.offset != t.offset) {
    last.size = Format(t, last.text);
    last.seconds = t.seconds;
    last.offset = t.offset;
    last.valid = true;
  }
  std::memcpy(buf.data(), last.text, last.size);
  return {buf.data(), last.size};
}

std::optional<std::int64_t> ParseRFC3339(std::string_view text) {
  // "YYYY-MM-DDTHH:MM:SS": the separators at fixed places.
  constexpr std::size_t kFixed = 19;
  if (text.size() < kFixed + 1 || text[4] != '-' || text[7] != '-' ||
      (text[10] != 'T' && text[10] != 't') || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  const int year = ReadDigits(text, 0, 4);
  const int month = ReadDigits(text, 5, 2);
  const int day = ReadDigits(text, 8, 2);
  const int hour = ReadDigits(text, 11, 2);
  const int minute = ReadDigits(text, 14, 2);
  const int second = ReadDigits(text, 17, 2);
  if (year < 0 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60) {
    return std::nullopt;
  }
  std::size_t pos = kFixed;
  if (text[pos] == '.') {
    const std::size_t digits = text.find_first_not_of("0123456789", pos + 1);
    if (digits == pos + 1 || digits == std::string_view::npos) return std::nullopt;
    pos = digits;
  }
  std::int32_t offset = 0;
  const std::string_view zone = text.substr(pos);
  if (zone != "Z" && zone != "z") {
    const int zone_hours = ReadDigits(zone, 1, 2);
    const int zone_minutes = ReadDigits(zone, 4, 2);
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':' ||
        zone_hours < 0 || zone_hours > 23 || zone_minutes < 0 || zone_minutes > 59) {
      return std::nullopt;
    }
    offset = (zone_hours * 3600 + zone_minutes * 60) * (zone[0] == '-' ? -1 : 1);
  }
  const Civil c{
      .year = year, .month = month, .day = day, .hour = hour, .minute = minute, .second = second};
  return FromCivil(c, offset);
}

}  // namespace orchard::platform::clock
