#include "orchard/base/flag/checked.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/internal/state.h"
#include "orchard/base/flag/testing_support/sets.h"
#include "orchard/base/flag_testing/catch_exit.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/platform/io/io.h"

namespace orchard::base::flag {
namespace {

using namespace std::chrono_literals;
using testing_support::PanicText;
using Args = std::vector<std::string>;

constexpr const char* kUsage =
    "Usage of s:\n"
    "  -even=2: an even number (want an even number)\n"
    "  -input=\"\": file to read (required)\n"
    "  -name=\"x\": a name (want a non-empty text)\n"
    "  -port=8080: port to serve (want 1 to 65535)\n"
    "  -ratio=0.5: a ratio (want 0 to 1)\n"
    "  -wait=1s: how long to wait (want 1ms to 1m0s)\n";

// A set whose flags carry one check each, and one required flag.
class CheckedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    out_.Clear();
    set_ = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
    set_->SetOutput(&out_);
    port_ = Checked(set_->Int("port", 8080, "port to serve"), InRange<std::int64_t>(1, 65535));
    ratio_ = Checked(set_->Double("ratio", 0.5, "a ratio"), InRange<double>(0, 1));
    wait_ = Checked(set_->Duration("wait", 1s, "how long to wait"),
                    InRange<std::chrono::nanoseconds>(1ms, 1min));
    name_ = Checked(set_->String("name", "x", "a name"), NonEmpty());
    even_ = Checked(set_->Int("even", 2, "an even number"),
                    Check<std::int64_t>{.holds = [](const std::int64_t& n) { return n % 2 == 0; },
                                        .want = "want an even number"});
    input_ = Required(set_->String("input", "", "file to read"));
  }

  platform::io::StringWriter out_;
  std::unique_ptr<FlagSet> set_;
  std::int64_t* port_ = nullptr;
  double* ratio_ = nullptr;
  std::chrono::nanoseconds* wait_ = nullptr;
  std::string* name_ = nullptr;
  std::int64_t* even_ = nullptr;
  std::string* input_ = nullptr;
};

// Every failed check and the unset required flag come in one message, in
// flag-name order, written with the usage like a parse error; values that
// pass, and a required flag that an argument sets, say nothing.
TEST_F(CheckedTest, EveryFailureInOneMessage) {
  struct Case {
    Args args;
    const char* error;  // "" for none
  };
  const Case cases[] = {
      {{"-input=f"}, ""},
      {{"-input=", "-port=1", "-ratio=1", "-wait=1m", "-even=-4"}, ""},
      {{}, "invalid flag values: -input is required"},
      {{"-input=f", "-port=70000"}, "invalid flag values: -port=70000 (want 1 to 65535)"},
      {{"-input=f", "-port=0", "-ratio=1.5", "-wait=0s", "-name=", "-even=3"},
       "invalid flag values: -even=3 (want an even number); -name=\"\" (want a non-empty text); "
       "-port=0 (want 1 to 65535); -ratio=1.5 (want 0 to 1); -wait=0s (want 1ms to 1m0s)"},
      {{"-port=-1"}, "invalid flag values: -input is required; -port=-1 (want 1 to 65535)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    SetUp();
    platform::errors::Error err = set_->Parse(c.args);
    if (*c.error == '\0') {
      EXPECT_FALSE(err) << err.Message();
      EXPECT_EQ(out_.Str(), "");
      continue;
    }
    ASSERT_TRUE(err);
    EXPECT_EQ(err.Message(), c.error);
    EXPECT_EQ(out_.Str(), std::string(c.error) + "\n" + kUsage);
  }
}

// A parse error is reported alone: checks are judged only after a command
// line that parses.
TEST_F(CheckedTest, ParseErrorComesFirst) {
  platform::errors::Error err = set_->Parse({"-port=x"});
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Message(),
            "invalid value \"x\" for flag -port: strconv.ParseInt: parsing \"x\": invalid syntax");
}

// On a set that exits on errors the failure ends the process with status 2.
TEST(CheckedExitTest, ExitsWithStatusTwo) {
  platform::io::StringWriter out;
  std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorExit);
  set->SetOutput(&out);
  (void)Required(set->Bool("yes", false, "say yes"));
  EXPECT_EQ(flag_testing::CatchExit([&] { (void)set->Parse({}); }), std::optional<int>(2));
  EXPECT_EQ(out.Str(),
            "invalid flag values: -yes is required\nUsage of s:\n  -yes=false: say yes (required)\n");
  EXPECT_EQ(flag_testing::CatchExit([&] { (void)set->Parse({"-yes=false"}); }), std::nullopt);
}

// -only_check_args judges the checks too: a run that only checks its
// arguments fails on a required flag left unset.
TEST(CheckedExitTest, OnlyCheckArgsJudgesChecks) {
  bool& only_check_args = internal::PackageState().only_check_args;
  const bool before = only_check_args;
  platform::io::StringWriter out;
  std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
  set->SetOutput(&out);
  (void)Required(set->Int("n", 0, "a number"));
  std::optional<int> status = flag_testing::CatchExit([&] {
    platform::errors::Error err = set->Parse({"-only_check_args"});
    EXPECT_EQ(err ? err.Message() : "", "invalid flag values: -n is required");
  });
  EXPECT_EQ(status, std::nullopt);
  EXPECT_EQ(flag_testing::CatchExit([&] { (void)set->Parse({"-only_check_args", "-n=1"}); }),
            std::optional<int>(0));
  only_check_args = before;
}

// Mistakes in a checked declaration are refused at once, like a flag
// declared twice: a default that fails its own check, a check without a
// test, a variable that is not the one just declared.
class CheckedDeclarationTest : public ::testing::Test {
 protected:
  void SetUp() override { set_->SetOutput(&out_); }

  platform::io::StringWriter out_;
  std::unique_ptr<FlagSet> set_ = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
};

TEST_F(CheckedDeclarationTest, MistakesAreRefused) {
  FlagSet* set = set_.get();
  struct Case {
    std::function<void()> declare;
    const char* text;
    bool written;
  };
  std::int64_t elsewhere = 0;
  const Case cases[] = {
      {[&] { (void)Checked(set->Int("a", 0, "u"), InRange<std::int64_t>(1, 9)); },
       "s flag default fails its check: -a=0 (want 1 to 9) declared at: \"main\"", true},
      {[&] { (void)Checked(set->String("b", "", "u"), NonEmpty()); },
       "s flag default fails its check: -b=\"\" (want a non-empty text) declared at: \"main\"",
       true},
      {[&] { (void)Checked(set->Int("c", 0, "u"), Check<std::int64_t>{.holds = {}, .want = "want x"}); },
       "s flag check without a test: -c declared at: \"main\"", true},
      {[&] {
         (void)set->Int("d", 0, "u");
         (void)Checked(&elsewhere, InRange<std::int64_t>(0, 9));
       },
       "flag::Checked or flag::Required: not the variable of the flag declared last", false},
      {[&] {
         std::int64_t* e = set->Int("e", 0, "u");
         (void)set->Int("f", 0, "u");
         (void)Required(e);
       },
       "flag::Checked or flag::Required: not the variable of the flag declared last", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    out_.Clear();
    EXPECT_EQ(PanicText(c.declare), c.text);
    EXPECT_EQ(out_.Str(), c.written ? std::string(c.text) + "\n" : "");
  }
}

// A required flag's default is never judged: with Required inside Checked
// an empty text may be required and checked non-empty, and left unset it is
// reported as required alone.
TEST_F(CheckedDeclarationTest, RequiredFlagsDefaultIsNotJudged) {
  std::string* input = Checked(Required(set_->String("input", "", "u")), NonEmpty());
  platform::errors::Error err = set_->Parse({});
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Message(), "invalid flag values: -input is required");
  err = set_->Parse({"-input="});
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Message(), "invalid flag values: -input=\"\" (want a non-empty text)");
  EXPECT_FALSE(set_->Parse({"-input=a"}));
  EXPECT_EQ(*input, "a");
}

// Checks work on CommandLine's package-level declarations too, and more
// than one may be attached.
TEST_F(CheckedDeclarationTest, SeveralChecksOnOneFlag) {
  FlagSet* set = set_.get();
  std::uint64_t* n = Required(Checked(
      Checked(set->Uint64("n", 4, "u"), InRange<std::uint64_t>(2, 10)),
      Check<std::uint64_t>{.holds = [](const std::uint64_t& v) { return v % 2 == 0; },
                           .want = "want even"}));
  platform::errors::Error err = set->Parse({"-n=11"});
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Message(), "invalid flag values: -n=11 (want 2 to 10); -n=11 (want even)");
  EXPECT_FALSE(set->Parse({"-n=8"}));
  EXPECT_EQ(*n, 8u);
}

// A range written with bounds of another number type (InRange<int>) takes
// the flag's type: on Int, Uint64 and Double flags it passes and refuses as
// the same range in that type would, a bound beyond the type's limits
// standing for the limit.
TEST_F(CheckedDeclarationTest, RangesOfOtherNumberTypesTakeTheFlagsType) {
  struct Case {
    const char* arg;
    const char* error;  // "" for none
  };
  const Case cases[] = {
      {"-port=65535", ""},
      {"-port=0", "invalid flag values: -port=0 (want 1 to 65535)"},
      {"-port=4294967297", "invalid flag values: -port=4294967297 (want 1 to 65535)"},
      {"-count=0", ""},
      {"-count=11", "invalid flag values: -count=11 (want 0 to 10)"},
      {"-ratio=1", ""},
      {"-ratio=1.5", "invalid flag values: -ratio=1.5 (want 0 to 1)"},
      {"-small=-4", "invalid flag values: -small=-4 (want -3 to 3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    std::unique_ptr<FlagSet> fresh = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
    fresh->SetOutput(&out_);
    (void)Checked(fresh->Int("port", 8080, "u"), InRange<int>(1, 65535));
    (void)Checked(fresh->Uint64("count", 3, "u"), InRange<int>(-5, 10));
    (void)Checked(fresh->Double("ratio", 0.5, "u"), InRange<int>(0, 1));
    (void)Checked(fresh->Int("small", 0, "u"), InRange<std::int8_t>(-3, 3));
    platform::errors::Error err = fresh->Parse({c.arg});
    EXPECT_EQ(err.Message(), c.error);
  }
}

// Listings say what a required or checked flag needs, in the words of the
// message that refuses it: the listing line ends in " (required)" and
// " (WANT)", -helpxml adds <required> and <check>. A flag with neither is
// listed as before.
TEST(CheckedListingTest, ListingsSayWhatAFlagNeeds) {
  platform::io::StringWriter out;
  std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
  set->SetOutput(&out);
  (void)set->String("plain", "p", "no needs");
  (void)Checked(Required(set->Int("port", 0, "port to serve")), InRange<int>(1, 65535));
  (void)Checked(set->String("name", "x", "a name"), NonEmpty());
  set->PrintDefaults();
  EXPECT_EQ(out.Str(),
            "  -name=\"x\": a name (want a non-empty text)\n"
            "  -plain=\"p\": no needs\n"
            "  -port=0: port to serve (required) (want 1 to 65535)\n");
  out.Clear();
  EXPECT_EQ(set->Parse({"-helpxml"}), ErrHelp());
  const std::string xml = out.Str();
  for (const char* want :
       {"<name>name</name><meaning>a name</meaning><default>x</default><current>x</current>"
        "<type>string</type><check>want a non-empty text</check></flag>",
        "<name>plain</name><meaning>no needs</meaning><default>p</default><current>p</current>"
        "<type>string</type></flag>",
        "<name>port</name><meaning>port to serve</meaning><default>0</default>"
        "<current>0</current><type>int</type><required>true</required>"
        "<check>want 1 to 65535</check></flag>"}) {
    EXPECT_NE(xml.find(want), std::string::npos) << want << "\n" << xml;
  }
}

}  // namespace
}  // namespace orchard::base::flag
