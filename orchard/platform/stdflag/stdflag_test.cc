/*
 * Checks the flag registry through its public calls: flags are declared with Var, Bool or String,
 * then read back as copies through VisitAll. The copies share their value objects with the
 * registry, so a Set through one is visible in the variable and in later copies. The tests reuse
 * short names such as "b" and "s" and expect exact positions, which works only because the
 * registry is restored for each test.
 */
#include "orchard/platform/stdflag/stdflag.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "orchard/platform/panic/panic.h"
#include "orchard/platform/stdflag/internal/registry.h"
#include "orchard/testkit/restore.h"

namespace orchard::platform::stdflag {
namespace {

// Every test starts from the registry as the binary started.
const bool kRestored = testkit::RestoreAfterEachTest<testkit::Restore<&internal::TheRegistry>>();

// A value that answers neither optional question (Get, IsBoolFlag).
class PlainValue final : public Value {
 public:
  std::string String() const override { return text; }
  errors::Error Set(std::string_view t) override {
    text = t;
    return {};
  }
  std::string text = "plain";
};

// Takes a fresh copy of the registry on each call, in name order, so the tests can pick flags by
// index.
std::vector<Flag> Visited() {
  std::vector<Flag> flags;
  VisitAll([&flags](const Flag& f) { flags.push_back(f); });
  return flags;
}

TEST(StdflagTest, VisitsInByteOrderWithDeclaredTexts) {
  Var(std::make_shared<PlainValue>(), "b", "usage of b");
  String("ab", "x", "usage of ab");
  Bool("a_b", true, "usage of a_b");
  String("B", "", "usage of B");
  std::vector<std::string> names;
  for (const Flag& f : Visited()) names.push_back(f.name);
  // Byte order puts 'B' (66) before 'a' (97), and '_' (95) before 'b' (98), so "a_b" precedes
  // "ab".
  EXPECT_EQ(names, (std::vector<std::string>{"B", "a_b", "ab", "b"}));

  const Flag a_b = Visited()[1];
  EXPECT_EQ(a_b.usage, "usage of a_b");
  EXPECT_EQ(a_b.def_value, "true");
  EXPECT_EQ(Visited()[3].def_value, "plain");
}

TEST(StdflagTest, DefaultTextIsTakenAtDeclaration) {
  std::string* s = String("s", "before", "");
  // An error converts to true, so EXPECT_FALSE here means that Set succeeded.
  EXPECT_FALSE(Visited()[0].value->Set("after"));
  EXPECT_EQ(*s, "after");
  EXPECT_EQ(Visited()[0].value->String(), "after");
  EXPECT_EQ(Visited()[0].def_value, "before");
}

TEST(StdflagTest, OwnKindsOfferReadBackAndBooleanAnswer) {
  bool* b = Bool("b", false, "");
  String("s", "text", "");
  Var(std::make_shared<PlainValue>(), "v", "");
  // The names sort as b, s, v, so indexes 0, 1 and 2 are the boolean, text and plain flags.
  const std::vector<Flag> flags = Visited();

  EXPECT_TRUE(flags[0].value->IsBoolFlag());
  EXPECT_FALSE(flags[0].value->Set("T"));
  EXPECT_TRUE(*b);
  EXPECT_EQ(flags[0].value->Get(), DynamicValue(true));
  EXPECT_EQ(flags[0].value->Set("yes").Message(),
            "strconv.ParseBool: parsing \"yes\": invalid syntax");

  EXPECT_FALSE(flags[1].value->IsBoolFlag());
  EXPECT_EQ(flags[1].value->Get(), DynamicValue(std::string("text")));

  // A value that answers neither question gets the defaults: no value, not
  // boolean.
  EXPECT_EQ(flags[2].value->Get(), DynamicValue());
  EXPECT_FALSE(flags[2].value->IsBoolFlag());
}

// The second declaration also differs in kind, so the default text left at the end shows which of
// the two was kept.
TEST(StdflagTest, RedefinitionPanicsAndKeepsTheFirstFlag) {
  String("x", "first", "");
  try {
    Bool("x", true, "");
    FAIL() << "the second declaration was accepted";
  } catch (const panic::Panic& p) {
    EXPECT_EQ(p.Text(), "stdflag: flag redefined: x");
  }
  ASSERT_EQ(Visited().size(), 1U);
  EXPECT_EQ(Visited()[0].def_value, "first");
}

TEST(StdflagTest, FlagsDeclaredWhileVisitingAreNotVisited) {
  String("a", "", "");
  int calls = 0;
  VisitAll([&calls](const Flag&) {
    ++calls;
    // A second call of the visitor would declare "z" again and panic, so the visit must end after
    // "a".
    String("z", "", "");
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Visited().size(), 2U);
}

TEST(StdflagTest, ParseOnlyMarksParsed) {
  EXPECT_FALSE(Parsed());
  Parse();
  EXPECT_TRUE(Parsed());
  // A repeated call must leave the mark set, not toggle it or fail.
  Parse();
  EXPECT_TRUE(Parsed());
}

}  // namespace
}  // namespace orchard::platform::stdflag
