#include "orchard/base/flag/relations.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orchard/base/flag/checked.h"
#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/internal/state.h"
#include "orchard/base/flag/testing_support/sets.h"
#include "orchard/base/flag_testing/catch_exit.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/platform/io/io.h"

namespace orchard::base::flag {
namespace {

using testing_support::PanicText;
using Args = std::vector<std::string>;

// A set with one rule of each kind: -quiet and -verbose exclude each other,
// -password_file needs -user, exactly one of -json, -text and -xml, and at
// most one of -fast and -small.
struct RuledSet {
  RuledSet() {
    set->SetOutput(&out);
    bool* quiet = set->Bool("quiet", false, "u");
    bool* verbose = set->Bool("verbose", false, "u");
    std::string* user = set->String("user", "", "u");
    std::string* password_file = set->String("password_file", "", "u");
    bool* json = set->Bool("json", false, "u");
    bool* text = set->Bool("text", false, "u");
    bool* xml = set->Bool("xml", false, "u");
    bool* fast = set->Bool("fast", false, "u");
    bool* small = set->Bool("small", false, "u");
    (void)Checked(set->Int("level", 1, "u"), InRange<int>(0, 3));
    Excludes(*set, quiet, verbose);
    Needs(*set, password_file, user);
    OneOf(*set, {json, text, xml});
    AtMostOne(*set, {fast, small});
  }
  platform::io::StringWriter out;
  std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
};

// Every broken rule comes in the one message after parsing, beside the
// failed checks and in flag-name order (a group at its first flag); rules
// that hold say nothing. A flag counts as set whatever value it was given.
TEST(RelationsTest, BrokenRulesComeInTheOneMessage) {
  struct Case {
    Args args;
    const char* error;  // "" for none
  };
  const Case cases[] = {
      {{"-json"}, ""},
      {{"-xml", "-quiet", "-fast", "-user=u", "-password_file=p"}, ""},
      {{"-text", "-quiet=false", "-verbose=false"}, "invalid flag values: -quiet excludes -verbose"},
      {{"-text", "-password_file=p"}, "invalid flag values: -password_file needs -user"},
      {{"-user=u"}, "invalid flag values: exactly one of -json, -text, -xml is required"},
      {{"-xml", "-json=false"},
       "invalid flag values: only one of -json, -text, -xml may be given (given: -json, -xml)"},
      {{"-text", "-small", "-fast"},
       "invalid flag values: only one of -fast, -small may be given (given: -fast, -small)"},
      {{"-verbose", "-quiet", "-fast", "-small", "-password_file=p", "-level=7"},
       "invalid flag values: only one of -fast, -small may be given (given: -fast, -small); "
       "exactly one of -json, -text, -xml is required; -level=7 (want 0 to 3); "
       "-password_file needs -user; -quiet excludes -verbose"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "" : c.args[0]);
    RuledSet ruled;
    platform::errors::Error err = ruled.set->Parse(c.args);
    EXPECT_EQ(err.Message(), c.error);
  }
}

// -only_check_args judges the rules: a run that only checks its arguments
// fails on a broken one and ends with status 0 when all hold.
TEST(RelationsTest, OnlyCheckArgsJudgesRules) {
  bool& only_check_args = internal::PackageState().only_check_args;
  const bool before = only_check_args;
  {
    RuledSet ruled;
    std::optional<int> status = flag_testing::CatchExit([&] {
      platform::errors::Error err = ruled.set->Parse({"-only_check_args", "-quiet", "-verbose"});
      EXPECT_EQ(err.Message(),
                "invalid flag values: exactly one of -json, -text, -xml is required; "
                "-quiet excludes -verbose");
    });
    EXPECT_EQ(status, std::nullopt);
  }
  {
    RuledSet ruled;
    EXPECT_EQ(flag_testing::CatchExit([&] { (void)ruled.set->Parse({"-only_check_args", "-xml"}); }),
              std::optional<int>(0));
  }
  only_check_args = before;
}

// Rules that no command line can satisfy, and rules that name no flag of
// the set, are refused when made: a line on the set's output, then a panic.
TEST(RelationsTest, ImpossibleRulesAreRefused) {
  struct Case {
    std::function<void(FlagSet& set, std::int64_t* a, std::int64_t* b, std::int64_t* c)> relate;
    const char* text;
    bool written;
  };
  std::int64_t elsewhere = 0;
  const Case cases[] = {
      {[](FlagSet& set, auto* a, auto*, auto*) { Excludes(set, a, a); },
       "s flag relation names -a twice", true},
      {[](FlagSet& set, auto* a, auto* b, auto*) { OneOf(set, {a, b, a}); },
       "s flag relation names -a twice", true},
      {[](FlagSet& set, auto* a, auto*, auto*) { AtMostOne(set, {a}); },
       "s flag group of fewer than two flags", true},
      {[](FlagSet& set, auto* a, auto* b, auto*) {
         Needs(set, a, b);
         Excludes(set, b, a);
       },
       "s flag relations contradict: -a needs -b, which it excludes", true},
      {[](FlagSet& set, auto* a, auto* b, auto* c) {
         AtMostOne(set, {a, b, c});
         Needs(set, c, a);
       },
       "s flag relations contradict: -c needs -a, which it excludes", true},
      {[](FlagSet& set, auto* a, auto* b, auto* c) {
         Needs(set, a, b);
         Needs(set, b, c);
         Excludes(set, a, c);
       },
       "s flag relations contradict: -a needs -c, which it excludes", true},
      {[](FlagSet& set, auto* a, auto* b, auto* c) {
         Needs(set, a, b);
         Needs(set, a, c);
         OneOf(set, {b, c});
       },
       "s flag relations contradict: -a needs -b and -c, which exclude each other", true},
      {[](FlagSet& set, auto*, auto*, auto* c) {
         std::int64_t* d = Required(set.Int("d", 0, "u"));
         Needs(set, d, c);
         std::int64_t* e = Required(set.Int("e", 0, "u"));
         AtMostOne(set, {e, c});
       },
       "s flag relations contradict: -c and -e are required, and exclude each other", true},
      {[](FlagSet& set, auto* a, auto* b, auto*) {
         std::int64_t* x = Required(set.Int("x", 0, "u"));
         Excludes(set, x, a);
         Excludes(set, x, b);
         OneOf(set, {a, b});
       },
       "s flag relations contradict: exactly one of -a, -b is required, and each clashes with "
       "the required flags",
       true},
      {[](FlagSet& set, auto* a, auto* b, auto* c) {
         std::int64_t* x = Required(set.Int("x", 0, "u"));
         OneOf(set, {a, b});
         Needs(set, b, c);
         Excludes(set, x, a);
         Excludes(set, c, x);
       },
       "s flag relations contradict: exactly one of -a, -b is required, and each clashes with "
       "the required flags",
       true},
      {[&elsewhere](FlagSet& set, auto* a, auto*, auto*) { Needs(set, a, &elsewhere); },
       "s flag relation: not the variable of a flag of the set", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    platform::io::StringWriter out;
    std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
    set->SetOutput(&out);
    std::int64_t* a = set->Int("a", 0, "u");
    std::int64_t* b = set->Int("b", 0, "u");
    std::int64_t* c3 = set->Int("c", 0, "u");
    EXPECT_EQ(PanicText([&] { c.relate(*set, a, b, c3); }), c.text);
    EXPECT_EQ(out.Str(), c.written ? std::string(c.text) + "\n" : "");
  }
}

// A OneOf group with one member that can stand beside the required flags
// is kept.
TEST(RelationsTest, OneOfWithAMemberLeftIsKept) {
  std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
  std::int64_t* x = Required(set->Int("x", 0, "u"));
  std::int64_t* a = set->Int("a", 0, "u");
  std::int64_t* b = set->Int("b", 0, "u");
  Excludes(*set, x, a);
  OneOf(*set, {a, b});
  EXPECT_FALSE(set->Parse({"-x=1", "-b=1"}));
}

}  // namespace
}  // namespace orchard::base::flag
