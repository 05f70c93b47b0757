// Stamps in a program whose build supplies some (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "orchard/base/build/build.h"
#include "orchard/base/build/testing_support/stamps.h"
#include "orchard/testkit/restore.h"

namespace orchard::base::build {
namespace {

// Every test starts from the stamps as linked, before InitPackage.
const bool kRestored = testkit::RestoreAfterEachTest<testing_support::StampsRestore,
                                                     testing_support::InitPackageRestore>();

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

TEST(BuildStampedTest, SuppliedStampsSurviveAndTheRestGetDefaults) {
  // As linked, before the defaults.
  EXPECT_EQ(build_target.Value(), "//base/build:build_stamped_test");
  EXPECT_EQ(build_info.Value(), " ");
  EXPECT_EQ(build_hostname.Value(), "") << "supplied nothing";
  EXPECT_EQ(build_directory.Value(), "") << "supplied nothing";
  EXPECT_EQ(build_changelist.Value(), "-0042");

  InitPackage();
  EXPECT_EQ(build_target.Value(), "//base/build:build_stamped_test");
  EXPECT_EQ(build_info.Value(), " ") << "a blank is a supplied text";
  EXPECT_EQ(build_hostname.Value(), "redacted");
  EXPECT_EQ(build_directory.Value(), ".");
  EXPECT_EQ(CL(), -42);
}

TEST(BuildStampedTest, TextsArriveByteForByte) {
  EXPECT_EQ(cairn_user.Value(),
            "quote \" backslash \\ tab\t newline\n caf\xc3\xa9 @VAR@ ${VAR} ?\?=");
}

TEST(BuildStampedTest, BuildSuppliesTimeToolAndCompiler) {
  // The exact texts depend on the machine and on what the builder asked
  // for; what matters is that the build supplied them.
  EXPECT_TRUE(AllDigits(build_timestamp.Value())) << build_timestamp.Value();
  EXPECT_GT(TimeUnixSeconds(), 0);
  EXPECT_EQ(Time().seconds, TimeUnixSeconds());
  for (const Stamp* stamp : {&build_tool, &build_compiler}) {
    EXPECT_NE(stamp->Value(), "");
    EXPECT_NE(stamp->Value(), "unknown");
  }
}

}  // namespace
}  // namespace orchard::base::build
