// Stamps in a program whose build supplies some (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "orchard/base/build/build.h"

namespace orchard::base::build {
namespace {

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

TEST(BuildStampedTest, SuppliedStampsSurviveAndTheRestGetDefaults) {
  // As linked, before the defaults.
  EXPECT_EQ(_BUILD_TARGET.Value(), "//base/build:build_stamped_test");
  EXPECT_EQ(_BUILD_INFO.Value(), " ");
  EXPECT_EQ(_BUILD_HOSTNAME.Value(), "") << "supplied nothing";
  EXPECT_EQ(_BUILD_DIRECTORY.Value(), "") << "supplied nothing";
  EXPECT_EQ(_BUILD_CHANGELIST.Value(), "-0042");

  InitPackage();
  EXPECT_EQ(_BUILD_TARGET.Value(), "//base/build:build_stamped_test");
  EXPECT_EQ(_BUILD_INFO.Value(), " ") << "a blank is a supplied text";
  EXPECT_EQ(_BUILD_HOSTNAME.Value(), "redacted");
  EXPECT_EQ(_BUILD_DIRECTORY.Value(), ".");
  EXPECT_EQ(CL(), -42);
}

TEST(BuildStampedTest, TextsArriveByteForByte) {
  EXPECT_EQ(_CAIRN_USER.Value(),
            "quote \" backslash \\ tab\t newline\n caf\xc3\xa9 @VAR@ ${VAR} ?\?=");
}

TEST(BuildStampedTest, BuildSuppliesTimeToolAndCompiler) {
  // The exact texts depend on the machine and on what the builder asked
  // for; what matters is that the build supplied them.
  EXPECT_TRUE(AllDigits(_BUILD_TIMESTAMP.Value())) << _BUILD_TIMESTAMP.Value();
  EXPECT_GT(TimeUnixSeconds(), 0);
  EXPECT_EQ(Time().seconds, TimeUnixSeconds());
  for (const Stamp* stamp : {&_BUILD_TOOL, &_BUILD_COMPILER}) {
    EXPECT_NE(stamp->Value(), "");
    EXPECT_NE(stamp->Value(), "unknown");
  }
}

}  // namespace
}  // namespace orchard::base::build
