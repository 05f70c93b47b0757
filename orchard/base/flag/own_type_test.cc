// Flags of a type of the program's own whose conversions misbehave: a record
// left incomplete is refused where it is declared, and a parse function
// that throws refuses the text like any parse error.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/testing_support/declare.h"
#include "orchard/base/flag/testing_support/sets.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/platform/io/io.h"
#include "orchard/platform/panic/panic.h"
#include "orchard/testkit/child.h"

namespace orchard::base::flag {
namespace {

using platform::errors::Error;
using testing_support::DeclareAs;
using testing_support::PanicText;
using testkit::RunInChild;

// A level of the program's own: "low" or "high"; any other text is
// refused.
enum class Level { kLow, kHigh };

Conversions<Level> LevelConversions() {
  return {
      .type = "level",
      .parse = [](std::string_view text, Level* out) -> Error {
        if (text == "low" || text == "high") {
          *out = text == "low" ? Level::kLow : Level::kHigh;
          return {};
        }
        return platform::errors::New("want low or high");
      },
      .format = [](const Level& level) -> std::string {
        return level == Level::kLow ? "low" : "high";
      },
  };
}

// A record without its parse or its format function would end the program
// with std::bad_function_call at its first use; it is refused at
// declaration instead, naming the flag and the missing function, in the
// form of the other refused declarations. Both ways of declaring one, and
// into any set.
TEST(OwnTypeTest, IncompleteConversionsAreRefusedAtDeclaration) {
  struct Case {
    const char* name;
    bool parse;
    bool format;
    const char* missing;
  };
  const Case cases[] = {
      {"no_parse", false, true, "parse"},
      {"no_format", true, false, "format"},
      {"neither", false, false, "parse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Conversions<Level> conversions = LevelConversions();
    if (!c.parse) conversions.parse = nullptr;
    if (!c.format) conversions.format = nullptr;
    const std::string text = std::string("s flag declared without a ") + c.missing +
                             " function: -" + c.name + " declared at: \"main\"";

    std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
    platform::io::StringWriter out;
    set->SetOutput(&out);
    EXPECT_EQ(PanicText([&] {
                DeclareAs("main.init",
                          [&] { return set->Var(c.name, Level::kLow, "level", conversions); });
              }),
              text);
    EXPECT_EQ(out.Str(), text + "\n");
    EXPECT_EQ(set->Lookup(c.name), nullptr);

    Level level = Level::kLow;
    out.Clear();
    EXPECT_EQ(PanicText([&] {
                DeclareAs("main.init", *set, NewTypedValue(Level::kHigh, conversions, &level),
                          c.name, "level");
              }),
              text);
    EXPECT_EQ(out.Str(), text + "\n");
  }
}

// The package-level Var is refused the same way, in the process's own set.
TEST(OwnTypeTest, IncompleteConversionsAreRefusedByTheProgramWideVar) {
  auto child = RunInChild([] {
    testing_support::StartProgramAs({"tool"});
    Conversions<Level> conversions = LevelConversions();
    conversions.format = nullptr;
    DeclareAs("main.init", [&] { return Var("level", Level::kLow, "level", conversions); });
  });
  EXPECT_EQ(child.status, platform::panic::kExitStatus);
  EXPECT_EQ(child.out, "");
  const std::string text =
      "tool flag declared without a format function: -level declared at: \"main\"";
  EXPECT_EQ(child.err, text + "\npanic: " + text + "\n");
}

// A parse function that throws refuses the text: the parser reports the
// exception's what() as the reason, boolean flags and the others alike, and
// the variable keeps its value. A panic from a parse function stays a
// panic.
class ThrowingParseTest : public ::testing::Test {
 protected:
  // Also called again by the table test, for a fresh set for each case.
  void SetUp() override {
    out_.Clear();
    set_ = NewFlagSet("throwing", ErrorHandling::kOnErrorReturn);
    set_->SetOutput(&out_);
    Conversions<Level> level = LevelConversions();
    level.parse = [](std::string_view text, Level*) -> Error {
      if (text == "panic") platform::panic::Raise("parse panicked");
      throw std::invalid_argument("no level " + std::string(text));
    };
    Conversions<bool> toggle = {
        .type = "toggle",
        .parse = [](std::string_view text, bool*) -> Error {
          throw std::runtime_error("no toggle " + std::string(text));
        },
        .format = [](const bool& b) -> std::string { return b ? "on" : "off"; },
        .boolean = true,
    };
    DeclareAs("main.init", *set_, NewTypedValue(Level::kHigh, level, &level_), "level", "lv");
    DeclareAs("main.init", *set_, NewTypedValue(false, toggle, &toggle_), "toggle", "tg");
  }

  static constexpr std::string_view kUsage =
      "Usage of throwing:\n  -level=high: lv\n  -toggle=off: tg\n";

  Level level_ = Level::kLow;
  bool toggle_ = false;
  platform::io::StringWriter out_;
  std::unique_ptr<FlagSet> set_;
};

TEST_F(ThrowingParseTest, ReportedAsARefusedValue) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"-level=x"}, "invalid value \"x\" for flag -level: no level x"},
      {{"-level", "y"}, "invalid value \"y\" for flag -level: no level y"},
      {{"-toggle=yes"}, "invalid boolean value \"yes\" for  -toggle: no toggle yes"},
      {{"-toggle"}, "invalid boolean flag toggle: no toggle true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    SetUp();
    Error err = set_->Parse(c.args);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.Message(), c.message);
    EXPECT_EQ(out_.Str(), c.message + "\n" + std::string(kUsage));
    EXPECT_EQ(level_, Level::kHigh);
    EXPECT_FALSE(toggle_);
  }
}

TEST_F(ThrowingParseTest, PanicStaysAPanic) {
  EXPECT_EQ(PanicText([&] { (void)set_->Parse({"-level=panic"}); }), "parse panicked");
}

// On the process's own set the refusal ends the program with status 2,
// after the message and the usage.
TEST(OwnTypeThrowingParseTest, CommandLineExitsWithTwo) {
  auto child = RunInChild([] {
    testing_support::StartProgramAs({"tool", "-level=x"});
    Conversions<Level> conversions = LevelConversions();
    conversions.parse = [](std::string_view text, Level*) -> Error {
      throw std::invalid_argument("no level " + std::string(text));
    };
    DeclareAs("main.init", [&] { return Var("level", Level::kLow, "lv", conversions); });
    Parse();
    (void)platform::io::Stdout().Write("not reached\n");
  });
  EXPECT_EQ(child.status, 2);
  EXPECT_EQ(child.out, "");
  // The usage lists the program's flags, this one among them.
  EXPECT_TRUE(child.err.starts_with(
      "invalid value \"x\" for flag -level: no level x\nUsage of tool:\n"))
      << child.err;
  EXPECT_NE(child.err.find("\n  -level=low: lv\n"), std::string::npos) << child.err;
}

}  // namespace
}  // namespace orchard::base::flag
