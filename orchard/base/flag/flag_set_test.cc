#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/sets_testing.h"
#include "orchard/platform/io/io.h"

namespace orchard::base::flag {
namespace {

using testing_support::FakeValue;
using testing_support::MakeFlag;
using testing_support::PanicText;

TEST(NewFlagSetTest, StartsEmpty) {
  for (ErrorHandling handling : {OnErrorReturn, OnErrorExit, OnErrorPanic}) {
    SCOPED_TRACE(handling);
    std::unique_ptr<FlagSet> set = NewFlagSet("name", handling);
    EXPECT_EQ(set->Name(), "name");
    EXPECT_EQ(set->errorHandling, handling);
    EXPECT_FALSE(set->Usage);
    EXPECT_FALSE(set->Parsed());
    EXPECT_EQ(set->actual, nullptr);
    EXPECT_EQ(set->formal, nullptr);
    EXPECT_TRUE(set->args.empty());
    EXPECT_EQ(set->output, nullptr);
    EXPECT_TRUE(set->undefineds.empty());
    EXPECT_FALSE(set->printFilter);
  }
}

TEST(NewFlagSetTest, RefusesHandlingsOutOfRange) {
  for (ErrorHandling handling : {3, -1, 100, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(handling);
    EXPECT_EQ(PanicText([&] { NewFlagSet("s", handling); }), "errorHandling out of range");
  }
}

TEST(FlagSetTest, OutputIsStandardErrorUntilSet) {
  std::unique_ptr<FlagSet> set = NewFlagSet("s", OnErrorReturn);
  EXPECT_EQ(&set->Output(), &platform::io::Stderr());
  platform::io::StringWriter out;
  set->SetOutput(&out);
  EXPECT_EQ(&set->Output(), &out);
  set->SetOutput(nullptr);
  EXPECT_EQ(&set->Output(), &platform::io::Stderr());
}

std::vector<std::string> Names(const std::vector<std::shared_ptr<Flag>>& flags) {
  std::vector<std::string> names;
  for (const auto& flag : flags) names.push_back(flag->Name);
  return names;
}

TEST(SortFlagsTest, ByteOrderOfNames) {
  EXPECT_TRUE(sortFlags(nullptr).empty());
  std::map<std::string, std::shared_ptr<Flag>> flags;
  EXPECT_TRUE(sortFlags(&flags).empty());
  // Upper case before lower case, "_" (0x5f) before letters, bytes above
  // 0x7f after all ASCII.
  for (const char* name : {"b", "ab", "\xc3\xa9", "a_b", "B", "z", "Z", "a", "a0"}) {
    flags[name] = MakeFlag(name, "main");
  }
  EXPECT_EQ(Names(sortFlags(&flags)),
            (std::vector<std::string>{"B", "Z", "a", "a0", "a_b", "ab", "b", "z", "\xc3\xa9"}));
}

TEST(FlagSetTest, VisitAllVisitsEveryFlagInNameOrder) {
  std::unique_ptr<FlagSet> set = NewFlagSet("s", OnErrorReturn);
  int calls = 0;
  set->VisitAll([&](Flag&) { ++calls; });
  EXPECT_EQ(calls, 0);

  for (const char* name : {"undefok", "syslog_on_start", "b", "a"})
    set->install(MakeFlag(name, "main"));
  set->Lookup("b")->Hidden = true;
  std::vector<std::string> visited;
  set->VisitAll([&](Flag& flag) { visited.push_back(flag.Name); });
  EXPECT_EQ(visited, (std::vector<std::string>{"a", "b", "syslog_on_start", "undefok"}));
}

TEST(FlagSetTest, FlagsInstalledWhileVisitingAreNotVisited) {
  std::unique_ptr<FlagSet> set = NewFlagSet("s", OnErrorReturn);
  set->install(MakeFlag("m", "main"));
  set->install(MakeFlag("x", "main"));
  std::vector<std::string> visited;
  set->VisitAll([&](Flag& flag) {
    visited.push_back(flag.Name);
    if (flag.Name == "m") {
      set->install(MakeFlag("a", "main"));  // sorts before the flag being visited
      set->install(MakeFlag("n", "main"));  // sorts after it
    }
  });
  EXPECT_EQ(visited, (std::vector<std::string>{"m", "x"}));
  EXPECT_NE(set->Lookup("a"), nullptr);
  EXPECT_NE(set->Lookup("n"), nullptr);
}

// A value that offers the boolean-flag answer, the type description, or both.
class BoolAnswer : public FakeValue, public BoolFlag {
 public:
  explicit BoolAnswer(bool answer) : FakeValue("x"), answer_(answer) {}
  bool IsBoolFlag() const override { return answer_; }

 private:
  bool answer_;
};

class Described : public FakeValue, public ValueWithTypeDescription {
 public:
  Described() : FakeValue("x") {}
  std::string TypeDescription() const override { return "thing"; }
};

TEST(ValueQuestionsTest, IsBooleanAndTypeDescription) {
  EXPECT_FALSE(IsBoolean(nullptr));
  EXPECT_EQ(hasTypeDescription(nullptr), std::make_pair(std::string(), false));

  Flag flag;
  flag.Value = std::make_shared<FakeValue>("x");
  EXPECT_FALSE(IsBoolean(&flag));
  EXPECT_EQ(hasTypeDescription(&flag), std::make_pair(std::string(), false));

  flag.Value = std::make_shared<BoolAnswer>(true);
  EXPECT_TRUE(IsBoolean(&flag));
  flag.Value = std::make_shared<BoolAnswer>(false);
  EXPECT_FALSE(IsBoolean(&flag));

  flag.Value = std::make_shared<Described>();
  EXPECT_FALSE(IsBoolean(&flag));
  EXPECT_EQ(hasTypeDescription(&flag), std::make_pair(std::string("thing"), true));
}

}  // namespace
}  // namespace orchard::base::flag
