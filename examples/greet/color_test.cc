// Tests of the colour flag, on a flag set of the test's own: parse errors
// come back as values, and what the set writes is kept. A help request is
// the exception: -help and -helpshort end the process on every set, and
// CatchExit turns that into a status the test can look at.
#include <gtest/gtest.h>

#include "color.h"
#include "orchard/base/flag/flag.h"
#include "orchard/base/flag_testing/catch_exit.h"
#include "orchard/platform/io/io.h"

namespace flag = orchard::base::flag;

TEST(ColorFlagTest, ParsesTheColourNames) {
  auto set = flag::NewFlagSet("test", flag::ErrorHandling::kOnErrorReturn);
  orchard::platform::io::StringWriter out;
  set->SetOutput(&out);
  greet::Color* color =
      set->Var("color", greet::Color::kPlain, "plain, red or green", greet::kColorFlag);

  EXPECT_FALSE(set->Parse({"-color=red"}));
  EXPECT_EQ(*color, greet::Color::kRed);

  orchard::platform::errors::Error err = set->Parse({"-color", "blue"});
  EXPECT_EQ(err.Message(),
            "invalid value \"blue\" for flag -color: color: parsing \"blue\": want plain, red or "
            "green");
  EXPECT_EQ(out.Str(), err.Message() + "\nUsage of test:\n  -color=plain: plain, red or green\n");
}

TEST(ColorFlagTest, HelpEndsTheProcessEvenOnAReturningSet) {
  auto set = flag::NewFlagSet("test", flag::ErrorHandling::kOnErrorReturn);
  orchard::platform::io::StringWriter out;
  set->SetOutput(&out);
  (void)set->Var("color", greet::Color::kPlain, "plain, red or green", greet::kColorFlag);

  EXPECT_EQ(orchard::base::flag_testing::CatchExit([&] { (void)set->Parse({"-help"}); }), 2);
  EXPECT_EQ(out.Str(), "Usage of test:\n  -color=plain: plain, red or green\n");
  // -helpfull and -helpxml come back as ErrHelp() on a returning set.
  EXPECT_EQ(set->Parse({"-helpfull"}), flag::ErrHelp());
}
