// Stamps in a program whose build supplies none.
#include "orchard/base/build/build.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "orchard/base/build/testing_support/stamps.h"
#include "orchard/testkit/restore.h"
#include "orchard/testkit/zone.h"

namespace orchard::base::build {
namespace {

// Every test starts from the stamps as linked, before InitPackage, and from
// the local zone the binary was started with.
const bool kRestored = testkit::RestoreAfterEachTest<testing_support::StampsRestore,
                                                     testing_support::InitPackageRestore,
                                                     testkit::TimeZoneRestore>();

// One expected stamp: the name shown in failure messages, the live stamp the tests read, and its
// expected default.
struct Row {
  const char* name;
  Stamp* stamp;
  const char* default_text;  // "" for none
};

// The expected defaults are spelled out here rather than taken from DefaultValues, so a changed
// default must be changed here too. The changelist is the one row with an empty default.
const Row kStamps[] = {
    {"_BUILD_INFO", &build_info, "redacted@redacted:."},
    {"_BUILD_TOOL", &build_tool, "unknown"},
    {"_BUILD_DIRECTORY", &build_directory, "."},
    {"_BUILD_HOSTNAME", &build_hostname, "redacted"},
    {"_BUILD_CLIENT", &build_client, "redacted"},
    {"_BUILD_TIMESTAMP", &build_timestamp, "0"},
    {"_BUILD_CLIENT_MINT_STATUS", &build_client_mint_status, "unknown"},
    {"_BUILD_DEPOT_PATH", &build_depot_path, "redacted"},
    {"_BUILD_TARGET", &build_target, "unknown"},
    {"_BUILD_COMPILER", &build_compiler, "unknown"},
    {"_CAIRN_SNAPSHOT", &cairn_snapshot, "unknown"},
    {"_CAIRN_USER", &cairn_user, "unknown"},
    {"_CAIRN_WORKSPACE_ID", &cairn_workspace_id, "unknown"},
    {"_CAIRN_WORKSPACE_NAME", &cairn_workspace_name, "unknown"},
    {"_VERIFIABLE", &verifiable, "0"},
    {"_BUILD_CHANGELIST", &build_changelist, ""},
};

TEST(BuildDefaultsTest, EveryStampButTheChangelistGetsItsDefault) {
  for (const Row& row : kStamps) {
    // This holds only while InitPackage has not run, which is why the stamps and its run-once flag
    // are restored after each test.
    EXPECT_EQ(row.stamp->Value(), "") << row.name << " before initialisation";
  }
  InitPackage();
  for (const Row& row : kStamps) {
    EXPECT_EQ(row.stamp->Value(), row.default_text) << row.name;
  }
  EXPECT_EQ(Time(), platform::clock::Local(0));
  EXPECT_EQ(TimeUnixSeconds(), 0);
  EXPECT_EQ(CL(), 0);
}

// The loop looks up only the stamps listed in kStamps, so the size check is what catches an extra
// entry: 16 rows less the changelist make 15.
TEST(BuildDefaultsTest, TableHoldsTheFifteenDefaults) {
  const auto& table = DefaultValues();
  EXPECT_EQ(table.size(), 15u);
  for (const Row& row : kStamps) {
    auto it = table.find(row.stamp);
    // A stamp without a default must be absent from the table, not mapped to an empty text.
    if (*row.default_text == '\0') {
      EXPECT_EQ(it, table.end()) << row.name << " has no default";
    } else {
      // A fatal check, because the next line dereferences the iterator.
      ASSERT_NE(it, table.end()) << row.name;
      EXPECT_EQ(it->second, row.default_text) << row.name;
    }
  }
}

TEST(BuildDefaultsTest, AnyTextIsKeptEvenABlank) {
  build_hostname = " ";
  build_timestamp = "yesterday";
  InitPackage();
  EXPECT_EQ(build_hostname.Value(), " ");
  EXPECT_EQ(build_timestamp.Value(), "yesterday") << "not a number, but not empty";
  // ReadDecimal rejects the text at its first letter and gives 0, so the time is the epoch.
  EXPECT_EQ(Time(), platform::clock::Local(0));
  // An untouched stamp gets its default, which shows that InitPackage did run and passed over the
  // two set above.
  EXPECT_EQ(build_client.Value(), "redacted");
}

TEST(BuildDefaultsTest, DefaultsAreAppliedOnce) {
  InitPackage();
  // Emptied after the first call, the stamp would get "unknown" again if the second call did any
  // work.
  build_tool = "";
  InitPackage();
  EXPECT_EQ(build_tool.Value(), "");
}

TEST(BuildReadingTest, TimestampAndChangelistReadAsDecimalNumbers) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    const char* text;
    std::int64_t want;
  };
  // The limits are tested on both sides: 9223372036854775807 is read exactly, while a last digit
  // of 8 overflows the final addition and gives kMax. With a minus sign the digits are subtracted,
  // so the same 8 reaches kMin without overflow. Only one sign is removed, so in "+-1" the "-"
  // counts as a non-digit and the result is 0.
  const Case cases[] = {
      {"", 0},
      {"0", 0},
      {"1690000000", 1690000000},
      {"+1690000000", 1690000000},
      {"-86400", -86400},
      {"+0042", 42},
      {"-0", 0},
      {"9223372036854775807", kMax},
      {"9223372036854775808", kMax},
      {"+99999999999999999999999999", kMax},
      {"-9223372036854775808", kMin},
      {"-9223372036854775809", kMin},
      {"-99999999999999999999999999", kMin},
      {"+", 0},
      {"-", 0},
      {"++1", 0},
      {"+-1", 0},
      {" 42", 0},
      {"42 ", 0},
      {"42\n", 0},
      {"4 2", 0},
      {"0x1F", 0},
      {"1e3", 0},
      {"1.5", 0},
      {"1,000", 0},
      {"\xd9\xa1\xd9\xa2", 0},  // Arabic-Indic digits are not decimal digits here
      {"unknown", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    build_changelist = c.text;
    build_timestamp = c.text;
    EXPECT_EQ(CL(), c.want);
    EXPECT_EQ(TimeUnixSeconds(), c.want);
    EXPECT_EQ(Time().seconds, c.want);
    EXPECT_EQ(Time().nanoseconds, 0);
  }
}

TEST(BuildReadingTest, TimeIsInTheLocalZone) {
  // A zone rule that needs no zone files: three hours east of UTC.
  ASSERT_EQ(::setenv("TZ", "XYZ-3", 1), 0);
  // The reload comes after TZ is set and before Time() is called, so that the new rule is in force
  // for the conversion.
  platform::clock::ReloadLocalZone();
  build_timestamp = "1690000000";
  platform::clock::Time t = Time();
  EXPECT_EQ(t.seconds, 1690000000);
  EXPECT_EQ(t.nanoseconds, 0);
  // POSIX TZ offsets count west of UTC as positive, so "XYZ-3" gives +10800 seconds here.
  EXPECT_EQ(t.offset, 3 * 3600);
}

}  // namespace
}  // namespace orchard::base::build
