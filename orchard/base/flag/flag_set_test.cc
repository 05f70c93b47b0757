/*
 * Checks what a new FlagSet holds, where its output goes, the order and extent of a visit, and the
 * questions asked of a flag's value. Flags reach the code under test in two ways: DeclareAs puts
 * them into a set under the name of a pretended caller, while the sorting and value tests build
 * bare Flag objects without a set. No test here parses arguments, so the sets hold only what was
 * declared.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/testing_support/declare.h"
#include "orchard/base/flag/testing_support/sets.h"
#include "orchard/platform/io/io.h"

namespace orchard::base::flag {
namespace {

using testing_support::DeclareAs;
using testing_support::FakeValue;
using testing_support::PanicText;

TEST(NewFlagSetTest, StartsEmpty) {
  for (ErrorHandling handling :
       {ErrorHandling::kOnErrorReturn, ErrorHandling::kOnErrorExit, ErrorHandling::kOnErrorPanic}) {
    SCOPED_TRACE(static_cast<int>(handling));
    std::unique_ptr<FlagSet> set = NewFlagSet("name", handling);
    EXPECT_EQ(set->Name(), "name");
    EXPECT_EQ(set->GetErrorHandling(), handling);
    EXPECT_FALSE(set->UsageHook());
    EXPECT_FALSE(set->Parsed());
    EXPECT_TRUE(set->Args().empty());
    // Compares addresses: the set must hand out the process's one standard error writer, not
    // another writer that behaves like it.
    EXPECT_EQ(&set->Output(), &platform::io::Stderr());
    int visited = 0;
    set->VisitAll([&](const Flag&) { ++visited; });
    EXPECT_EQ(visited, 0);
  }
}

TEST(NewFlagSetTest, RefusesHandlingsOutOfRange) {
  // Both sides of the range matter: a check of the upper bound alone would let -1 and INT_MIN
  // through.
  for (int handling : {3, -1, 100, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(handling);
    EXPECT_EQ(PanicText([&] { NewFlagSet("s", static_cast<ErrorHandling>(handling)); }),
              "errorHandling out of range");
  }
}

TEST(FlagSetTest, OutputIsStandardErrorUntilSet) {
  std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
  EXPECT_EQ(&set->Output(), &platform::io::Stderr());
  platform::io::StringWriter out;
  set->SetOutput(&out);
  EXPECT_EQ(&set->Output(), &out);
  // Null takes the set's own writer away again; it does not silence the set. HelpXml is the
  // exception to the fallback tested here: it looks at the stored pointer itself and goes to
  // standard output when that is null.
  set->SetOutput(nullptr);
  EXPECT_EQ(&set->Output(), &platform::io::Stderr());
}

// Keeps the order it is given, so a comparison of the result tests the order of the flags.
std::vector<std::string> Names(const std::vector<std::shared_ptr<Flag>>& flags) {
  std::vector<std::string> names;
  for (const auto& flag : flags) names.push_back(flag->name);
  return names;
}

TEST(SortFlagsTest, ByteOrderOfNames) {
  FlagMap flags;
  EXPECT_TRUE(SortFlags(flags).empty());
  // Upper case before lower case, "_" (0x5f) before letters, bytes above
  // 0x7f after all ASCII.
  for (const char* name : {"b", "ab", "\xc3\xa9", "a_b", "B", "z", "Z", "a", "a0"}) {
    // The map key and the flag's name get the same text, since the result is read back through
    // flag->name.
    auto flag = std::make_shared<Flag>();
    flag->name = name;
    flags[name] = std::move(flag);
  }
  // "a" is a prefix of "a0", "a_b" and "ab", so it comes first of them; then 0x30, 0x5f and 0x62
  // decide. The last name starts with byte 0xc3, which is 195 unsigned; compared as signed char it
  // would be -61 and come first.
  EXPECT_EQ(Names(SortFlags(flags)),
            (std::vector<std::string>{"B", "Z", "a", "a0", "a_b", "ab", "b", "z", "\xc3\xa9"}));
}

TEST(FlagSetTest, VisitAllVisitsEveryFlagInNameOrder) {
  std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
  int calls = 0;
  set->VisitAll([&](const Flag&) { ++calls; });
  EXPECT_EQ(calls, 0);

  // Declared in exactly the reverse of name order, so a visit in order of declaration would fail.
  for (const char* name : {"undefok", "syslog_on_start", "b", "a"}) {
    DeclareAs("main.init", *set, std::make_shared<FakeValue>(""), name, "");
  }
  // Hiding does not take a flag out of the visit: "b" is still expected below. Callers that must
  // leave hidden flags out test flag.hidden themselves, as the help code does.
  set->Hide("b");
  std::vector<std::string> visited;
  set->VisitAll([&](const Flag& flag) { visited.push_back(flag.name); });
  EXPECT_EQ(visited, (std::vector<std::string>{"a", "b", "syslog_on_start", "undefok"}));
}

TEST(FlagSetTest, FlagsInstalledWhileVisitingAreNotVisited) {
  std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
  DeclareAs("main.init", *set, std::make_shared<FakeValue>(""), "m", "");
  DeclareAs("main.init", *set, std::make_shared<FakeValue>(""), "x", "");
  std::vector<std::string> visited;
  set->VisitAll([&](const Flag& flag) {
    visited.push_back(flag.name);
    if (flag.name == "m") {
      // "a" sorts before the flag being visited, "n" after it.
      DeclareAs("main.init", *set, std::make_shared<FakeValue>(""), "a", "");
      DeclareAs("main.init", *set, std::make_shared<FakeValue>(""), "n", "");
    }
  });
  // A walk over the live flags would give m, n, x. The flags to visit must be settled before the
  // first callback runs, which is what lets a callback declare flags.
  EXPECT_EQ(visited, (std::vector<std::string>{"m", "x"}));
  // Shows that both declarations took effect, so the names are absent above because of the visit,
  // not because declaring failed.
  EXPECT_NE(set->Lookup("a"), nullptr);
  EXPECT_NE(set->Lookup("n"), nullptr);
}

// A value that offers the boolean-flag answer, the type description, or both.
class BoolAnswer : public FakeValue {
 public:
  explicit BoolAnswer(bool answer) : FakeValue("x"), answer_(answer) {}
  // The answer is the method's result, not the mere presence of an override: with false the flag
  // must count as not boolean.
  bool IsBoolFlag() const override { return answer_; }

 private:
  bool answer_;
};

// Overrides only the description, so that the test can show that describing a type does not make a
// flag boolean.
class Described : public FakeValue {
 public:
  Described() : FakeValue("x") {}
  std::optional<std::string> TypeDescription() const override { return "thing"; }
};

TEST(ValueQuestionsTest, IsBooleanAndTypeDescription) {
  // Both questions accept a null flag and answer "no" and "no description", so callers need no
  // check of their own.
  EXPECT_FALSE(IsBoolean(nullptr));
  EXPECT_EQ(TypeDescriptionOf(nullptr), std::nullopt);

  Flag flag;
  flag.value = std::make_shared<FakeValue>("x");
  EXPECT_FALSE(IsBoolean(&flag));
  EXPECT_EQ(TypeDescriptionOf(&flag), std::nullopt);

  flag.value = std::make_shared<BoolAnswer>(true);
  EXPECT_TRUE(IsBoolean(&flag));
  flag.value = std::make_shared<BoolAnswer>(false);
  EXPECT_FALSE(IsBoolean(&flag));

  flag.value = std::make_shared<Described>();
  EXPECT_FALSE(IsBoolean(&flag));
  EXPECT_EQ(TypeDescriptionOf(&flag), "thing");
}

}  // namespace
}  // namespace orchard::base::flag
