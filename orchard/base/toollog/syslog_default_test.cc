// A program whose build turns the launch logger's default off (see
// CMakeLists.txt): the flag is declared with the default false, and the
// command line can still turn the logger on.
#include <gtest/gtest.h>

#include "orchard/base/flag/flag.h"
#include "orchard/base/toollog/testing_support/fixture.h"
#include "orchard/base/toollog/toollog.h"

namespace orchard::base::toollog {
namespace {

using testing_support::ToollogTest;

TEST_F(ToollogTest, TheProgramsDefaultIsTheFlagsDefault) {
  const flag::Flag* f = flag::CommandLine().Lookup("syslog_on_start");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->def_value, "false");
  EXPECT_EQ(f->value->String(), "false");
  EXPECT_EQ(f->usage, kSyslogOnStartUsage) << "only the default differs";
  EXPECT_EQ(f->import_path, "orchard/base/toollog");
}

TEST_F(ToollogTest, OffByDefaultStartTouchesNothing) {
  Start(settings_, state_);
  EXPECT_TRUE(state_->done.Raised());
  EXPECT_TRUE(dials_.empty());
}

TEST_F(ToollogTest, TheCommandLineStillTurnsItOn) {
  const flag::Flag* f = flag::CommandLine().Lookup("syslog_on_start");
  ASSERT_NE(f, nullptr);
  ASSERT_FALSE(f->value->Set("true"));
  EXPECT_EQ(f->value->String(), "true");
  EXPECT_EQ(f->def_value, "false");
}

}  // namespace
}  // namespace orchard::base::toollog
