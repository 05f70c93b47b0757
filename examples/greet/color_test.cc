// Tests of the colour flag, on a flag set of the test's own: nothing
// process-wide changes, parse errors come back as values, and what the set
// writes is kept.
#include <gtest/gtest.h>

#include <memory>

#include "color.h"
#include "orchard/base/flag/flag.h"
#include "orchard/platform/io/io.h"

namespace flag = orchard::base::flag;

TEST(ColorFlagTest, ParsesTheColourNames) {
  auto set = flag::NewFlagSet("test", flag::ErrorHandling::kOnErrorReturn);
  orchard::platform::io::StringWriter out;
  set->SetOutput(&out);
  greet::Color color = greet::Color::kPlain;
  set->DeclareFlag(std::make_shared<greet::ColorValue>(greet::Color::kPlain, &color), "color",
                   "plain, red or green");

  EXPECT_FALSE(set->Parse({"-color=red"}));
  EXPECT_EQ(color, greet::Color::kRed);

  orchard::platform::errors::Error err = set->Parse({"-color", "blue"});
  EXPECT_EQ(err.Message(),
            "invalid value \"blue\" for flag -color: want plain, red or green, not \"blue\"");
  EXPECT_EQ(out.Str(), err.Message() + "\nUsage of test:\n  -color=plain: plain, red or green\n");
}
