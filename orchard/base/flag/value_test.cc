/*
 * Drives the four basic kinds through Set, String and Get and compares the variable, the text and
 * the error message with tables of cases. Each table case gets a fresh variable and value, so no
 * result depends on the case before it. The later tests check that a value stays a view of its
 * variable and what each kind reports about itself.
 */
#include "orchard/base/flag/value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orchard::base::flag {
namespace {

using List = std::vector<std::string>;

// These are also what an out-of-range text leaves in the variable. kMin has no plain literal,
// because 9223372036854775808 does not fit the signed type before the minus sign applies.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

struct BoolSetCase {
  std::string_view in;
  bool want;
  std::string_view error;  // empty: accepted
};

TEST(BoolValueTest, SetStoresResultEvenOnFailure) {
  const BoolSetCase cases[] = {
      {"T", true, ""},
      {"1", true, ""},
      {"True", true, ""},
      {"0", false, ""},
      {"False", false, ""},
      {"tRUE", false, R"(strconv.ParseBool: parsing "tRUE": invalid syntax)"},
      {"yes", false, R"(strconv.ParseBool: parsing "yes": invalid syntax)"},
      {"on", false, R"(strconv.ParseBool: parsing "on": invalid syntax)"},
      {"", false, R"(strconv.ParseBool: parsing "": invalid syntax)"},
  };
  for (const BoolSetCase& c : cases) {
    bool variable = false;
    // The default is true, so a refused text must visibly change the variable: "yes" returns an
    // error and still leaves false.
    std::shared_ptr<Value> v = NewBoolValue(true, &variable);
    const platform::errors::Error err = v->Set(c.in);
    EXPECT_EQ(err.Message(), c.error) << '"' << c.in << '"';
    EXPECT_EQ(variable, c.want) << '"' << c.in << '"';
    EXPECT_EQ(v->String(), c.want ? "true" : "false");
    EXPECT_EQ(v->Get(), DynamicValue(c.want));
  }
}

struct IntSetCase {
  std::string_view in;
  // Expected for refused texts too: 0 after a syntax error, the nearest limit after a range error.
  std::int64_t want;
  std::string_view string;  // String() afterwards
  std::string_view error;   // empty: accepted
};

TEST(IntValueTest, SetStoresResultEvenOnFailure) {
  // A leading 0 means octal, so "017" is 8 + 7 = 15, while "08" is refused because 8 is no octal
  // digit. An underscore may follow a base prefix or stand between digits, but not lead, trail or
  // double.
  const IntSetCase cases[] = {
      {"0x1F", 31, "31", ""},
      {"0x_1F", 31, "31", ""},
      {"0o17", 15, "15", ""},
      {"017", 15, "15", ""},
      {"0b101", 5, "5", ""},
      {"1_000", 1000, "1000", ""},
      {"+5", 5, "5", ""},
      {"-0x10", -16, "-16", ""},
      {"0", 0, "0", ""},
      {"-9223372036854775808", kMin, "-9223372036854775808", ""},
      {"", 0, "0", R"(strconv.ParseInt: parsing "": invalid syntax)"},
      {"-", 0, "0", R"(strconv.ParseInt: parsing "-": invalid syntax)"},
      {"0x", 0, "0", R"(strconv.ParseInt: parsing "0x": invalid syntax)"},
      {"08", 0, "0", R"(strconv.ParseInt: parsing "08": invalid syntax)"},
      {"_1", 0, "0", R"(strconv.ParseInt: parsing "_1": invalid syntax)"},
      {"1_", 0, "0", R"(strconv.ParseInt: parsing "1_": invalid syntax)"},
      {"1__0", 0, "0", R"(strconv.ParseInt: parsing "1__0": invalid syntax)"},
      {"1e3", 0, "0", R"(strconv.ParseInt: parsing "1e3": invalid syntax)"},
      {" 1", 0, "0", R"(strconv.ParseInt: parsing " 1": invalid syntax)"},
      {"9223372036854775808", kMax, "9223372036854775807",
       R"(strconv.ParseInt: parsing "9223372036854775808": value out of range)"},
      {"-9223372036854775809", kMin, "-9223372036854775808",
       R"(strconv.ParseInt: parsing "-9223372036854775809": value out of range)"},
  };
  for (const IntSetCase& c : cases) {
    std::int64_t variable = 0;
    // No case expects 99, so a Set that left the default in place would fail every row.
    std::shared_ptr<Value> v = NewIntValue(99, &variable);
    const platform::errors::Error err = v->Set(c.in);
    // An accepted text gives an error with an empty message, so one comparison covers both
    // outcomes.
    EXPECT_EQ(err.Message(), c.error) << '"' << c.in << '"';
    EXPECT_EQ(variable, c.want) << '"' << c.in << '"';
    EXPECT_EQ(v->String(), c.string) << '"' << c.in << '"';
    EXPECT_EQ(v->Get(), DynamicValue(c.want));
  }
}

TEST(StringValueTest, SetStoresAnyTextUnchanged) {
  // Commas, quotes, line breaks and a leading dash mean nothing to this kind; the empty text must
  // replace the default as well.
  for (std::string_view in : {"", "plain", "a,b", "\"quoted\\\"\n", "-b"}) {
    std::string variable;
    std::shared_ptr<Value> v = NewStringValue("default", &variable);
    EXPECT_FALSE(v->Set(in)) << '"' << in << '"';
    EXPECT_EQ(variable, in);
    EXPECT_EQ(v->String(), in);
    // The dynamic value holds a std::string, so the view is converted before comparing.
    EXPECT_EQ(v->Get(), DynamicValue(std::string(in)));
  }
}

struct ListSetCase {
  std::string_view in;
  List want;
};

TEST(StringListValueTest, SetSplitsAtEveryCommaAndReplacesTheList) {
  // There is always one piece more than there are commas: "" gives one empty piece, "," gives two,
  // and "a,b," gives three. Spaces around a piece stay.
  const ListSetCase cases[] = {
      {"x", {"x"}},    {"a,,b", {"a", "", "b"}},  {"", {""}},
      {",", {"", ""}}, {" a , b", {" a ", " b"}}, {"a,b,", {"a", "b", ""}},
  };
  for (const ListSetCase& c : cases) {
    List variable;
    // Four old elements are more than any case expects, so a leftover would show.
    std::shared_ptr<Value> v = NewStringListValue({"old1", "old2", "old3", "old4"}, &variable);
    EXPECT_FALSE(v->Set(c.in)) << '"' << c.in << '"';
    EXPECT_EQ(variable, c.want) << '"' << c.in << '"';
    EXPECT_EQ(v->Get(), DynamicValue(c.want));
  }
}

TEST(StringListValueTest, StringJoinsWithoutEscaping) {
  // The empty list and a list of one empty text share the text "", and Set reads that back as one
  // empty element, so an empty list does not survive a round trip.
  const std::pair<List, std::string_view> cases[] = {
      {{}, ""}, {{""}, ""}, {{"x", "y"}, "x,y"}, {{"", ""}, ","}, {{"a,b"}, "a,b"},
  };
  for (const auto& [list, want] : cases) {
    List variable;
    EXPECT_EQ(NewStringListValue(list, &variable)->String(), want);
  }
}

TEST(StringListValueTest, ElementWithCommaComesBackAsTwo) {
  List variable;
  std::shared_ptr<Value> v = NewStringListValue({"a,b"}, &variable);
  // The text "a,b" does not tell a comma inside an element from one that joins two, so Set cuts at
  // it.
  EXPECT_FALSE(v->Set(v->String()));
  EXPECT_EQ(variable, (List{"a", "b"}));
}

// A value is a view: it neither copies nor owns the variable.
TEST(ValueKindsTest, FactoriesStoreTheDefaultAndViewTheVariable) {
  // Each variable starts out different from its default below, so the checks show that the factory
  // wrote it.
  bool b = false;
  std::int64_t i = 0;
  std::string s;
  List l;
  std::shared_ptr<Value> bv = NewBoolValue(true, &b);
  std::shared_ptr<Value> iv = NewIntValue(-1, &i);
  std::shared_ptr<Value> sv = NewStringValue("a\"b", &s);
  std::shared_ptr<Value> lv = NewStringListValue({"x", "y"}, &l);
  EXPECT_TRUE(b);
  EXPECT_EQ(i, -1);
  EXPECT_EQ(s, "a\"b");
  EXPECT_EQ(l, (List{"x", "y"}));
  // The default texts that a declaration records.
  EXPECT_EQ(bv->String(), "true");
  EXPECT_EQ(iv->String(), "-1");
  EXPECT_EQ(sv->String(), "a\"b");
  EXPECT_EQ(lv->String(), "x,y");

  // Changed directly, not through Set: String formats the variable anew on each call, so the
  // values must follow.
  b = false;
  i = 7;
  s = "changed";
  l.clear();
  EXPECT_EQ(bv->String(), "false");
  EXPECT_EQ(iv->String(), "7");
  EXPECT_EQ(sv->String(), "changed");
  EXPECT_EQ(lv->String(), "");
}

TEST(ValueKindsTest, DefaultTextsOfEmptyDefaults) {
  // Non-empty starting values show that an empty or zero default is stored too, not skipped.
  bool b = true;
  std::int64_t i = 5;
  std::string s = "x";
  List l = {"x"};
  EXPECT_EQ(NewBoolValue(false, &b)->String(), "false");
  EXPECT_EQ(NewIntValue(0, &i)->String(), "0");
  EXPECT_EQ(NewStringValue("", &s)->String(), "");
  EXPECT_EQ(NewStringListValue({}, &l)->String(), "");
  EXPECT_TRUE(l.empty());
}

struct CapabilityCase {
  std::string_view kind;
  std::shared_ptr<Value> value;
  bool offers_bool_flag;
  std::string_view type_description;
  // Compared with ListsDefaultQuoted: only the text kind quotes its default, and the list kind
  // does not although it holds texts.
  bool is_text_kind;
};

TEST(ValueKindsTest, Capabilities) {
  bool b = false;
  std::int64_t i = 0;
  std::string s;
  List l;
  const CapabilityCase cases[] = {
      {"bool", NewBoolValue(false, &b), true, "bool", false},
      {"int", NewIntValue(0, &i), false, "int", false},
      {"string", NewStringValue("", &s), false, "string", true},
      {"list", NewStringListValue({}, &l), false, "comma delimited string", false},
  };
  for (const CapabilityCase& c : cases) {
    EXPECT_EQ(c.value->IsBoolFlag(), c.offers_bool_flag) << c.kind;
    // TypeDescription returns an optional, and one without a value equals no text, so a kind that
    // gave no name would fail here.
    EXPECT_EQ(c.value->TypeDescription(), c.type_description) << c.kind;
    EXPECT_EQ(c.value->ListsDefaultQuoted(), c.is_text_kind) << c.kind;
  }
}

}  // namespace
}  // namespace orchard::base::flag
