// The decimal text of integers, written in place: the one integer formatter
// of the output paths. Header only, so that any library may use it and the
// compiler can fit it to each caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orchard::platform::strconv {

namespace decimal_internal {

// 10^0 to 10^19: every power of ten below 2^64.
inline constexpr std::uint64_t kPowersOfTen[] = {1U,
                                                 10U,
                                                 100U,
                                                 1000U,
                                                 10000U,
                                                 100000U,
                                                 1000000U,
                                                 10000000U,
                                                 100000000U,
                                                 1000000000U,
                                                 10000000000U,
                                                 100000000000U,
                                                 1000000000000U,
                                                 10000000000000U,
                                                 100000000000000U,
                                                 1000000000000000U,
                                                 10000000000000000U,
                                                 100000000000000000U,
                                                 1000000000000000000U,
                                                 10000000000000000000U};

// "00" to "99", so that digits are written two at a time.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The magnitude of `v` as an unsigned number, also for the most negative.
inline std::uint64_t Magnitude(std::int64_t v) {
  const auto bits = static_cast<std::uint64_t>(v);
  return v < 0 ? 0 - bits : bits;
}

// The number of decimal digits of `v`: estimated from its bit length
// (log10(2) is about 1233 / 4096), which is exact or one short, then
// corrected with one comparison.
inline std::size_t Digits(std::uint64_t v) {
  const int bits = 64 - __builtin_clzll(v | 1);
  const auto estimate = static_cast<std::size_t>((bits * 1233) >> 12);
  return estimate + ((v | 1) >= kPowersOfTen[estimate] ? 1 : 0);
}

}  // namespace decimal_internal

// The length of the decimal text of `v`, a minus sign included: 1 to 20.
inline std::size_t DecimalSize(std::int64_t v) {
  return decimal_internal::Digits(decimal_internal::Magnitude(v)) + (v < 0 ? 1 : 0);
}

// Writes the decimal text of `v` (a minus sign first when negative; no
// leading zeros) at `p` and returns its end, DecimalSize(v) bytes on.
// REQUIRES: `p` has room for DecimalSize(v) bytes (20 always do). Safe from
// any thread.
inline char* PutDecimal(char* p, std::int64_t v) {
  using decimal_internal::kDigitPairs;
  std::uint64_t magnitude = decimal_internal::Magnitude(v);
  if (v < 0) *p++ = '-';
  char* const end = p + decimal_internal::Digits(magnitude);
  char* q = end;
  while (magnitude >= 100) {
    const std::size_t pair = 2 * static_cast<std::size_t>(magnitude % 100);
    magnitude /= 100;
    q -= 2;
    std::memcpy(q, kDigitPairs + pair, 2);
  }
  if (magnitude >= 10) {
    std::memcpy(q - 2, kDigitPairs + 2 * magnitude, 2);
  } else {
    q[-1] = static_cast<char>('0' + magnitude);
  }
  return end;
}

}  // namespace orchard::platform::strconv
