/*
 * Compares DecimalSize and PutDecimal with std::to_string over values chosen around the places
 * where the digit count changes.
 */
#include "orchard/platform/strconv/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace orchard::platform::strconv {
namespace {

// Every digit count and both signs, each power of ten and its neighbours.
TEST(DecimalTest, AgreesWithToString) {
  std::vector<std::int64_t> values = {0, std::numeric_limits<std::int64_t>::max(),
                                      std::numeric_limits<std::int64_t>::min(),
                                      std::numeric_limits<std::int64_t>::min() + 1};
  std::int64_t power = 1;
  // The step multiplies by 1 after exponent 18, since 10^19 would overflow the signed type. The
  // largest product below, 9 * 10^18, still fits.
  for (int exponent = 0; exponent <= 18; ++exponent, power *= exponent <= 18 ? 10 : 1) {
    for (std::int64_t near : {power - 1, power, power + 1, 2 * power, 9 * power}) {
      values.push_back(near);
      values.push_back(-near);
    }
  }
  for (std::int64_t v : values) {
    const std::string want = std::to_string(v);
    EXPECT_EQ(DecimalSize(v), want.size()) << v;
    // The longest text takes 20 bytes, so at least four '#' marks remain after it and reading *end
    // stays inside the array.
    char text[24];
    std::memset(text, '#', sizeof text);
    char* const end = PutDecimal(text, v);
    EXPECT_EQ(std::string(text, end), want);
    EXPECT_EQ(*end, '#') << "wrote past the text of " << v;
  }
}

}  // namespace
}  // namespace orchard::platform::strconv
