#include "orchard/platform/errors/errors.h"

#include <gtest/gtest.h>

namespace orchard::platform::errors {
namespace {

TEST(ErrorsTest, NoneIsFalseAndEmpty) {
  Error none;
  EXPECT_FALSE(none);
  EXPECT_EQ(none.Message(), "");
  EXPECT_EQ(none, Error());
}

TEST(ErrorsTest, IdentityIsSharedByCopiesOnly) {
  Error a = New("boom");
  Error copy = a;
  Error same_text = New("boom");
  EXPECT_TRUE(a);
  EXPECT_EQ(a, copy);
  EXPECT_FALSE(a == same_text);
  EXPECT_EQ(Errorf("{} of {}", 3, "x").Message(), "3 of x");
}

}  // namespace
}  // namespace orchard::platform::errors
