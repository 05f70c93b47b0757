#include "orchard/base/flag/internal/standard_flag.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "orchard/base/flag/flag.h"
#include "orchard/platform/stdflag/stdflag.h"

namespace orchard::base::flag {
namespace {

namespace stdflag = platform::stdflag;

// A platform value with only the two required operations. Set records the
// text and answers with a preset error.
class PlainValue : public stdflag::Value {
 public:
  std::string String() const override { return "text form"; }
  platform::errors::Error Set(std::string_view text) override {
    last_set = text;
    return answer;
  }
  std::string last_set;
  platform::errors::Error answer;
};

// A platform value that also offers a read-back and a boolean-flag answer.
class FullValue final : public PlainValue {
 public:
  explicit FullValue(bool is_bool) : is_bool_(is_bool) {}
  stdflag::DynamicValue Get() const override { return std::int64_t{42}; }
  bool IsBoolFlag() const override { return is_bool_; }

 private:
  bool is_bool_;
};

// A flag imported from the platform's facility, as the import builds it.
Flag ImportedFlag(std::shared_ptr<stdflag::Value> value) {
  Flag flag;
  flag.name = "std";
  flag.value = std::make_shared<internal::StandardFlag>(std::move(value));
  flag.def_value = flag.value->String();
  flag.import_path = "imported";
  return flag;
}

TEST(StandardFlagTest, SetAndStringForward) {
  auto wrapped = std::make_shared<PlainValue>();
  internal::StandardFlag adaptor(wrapped);
  EXPECT_EQ(adaptor.String(), "text form");

  EXPECT_FALSE(adaptor.Set("v1"));
  EXPECT_EQ(wrapped->last_set, "v1");

  wrapped->answer = platform::errors::New("refused");
  const platform::errors::Error err = adaptor.Set("v2");
  EXPECT_EQ(err, wrapped->answer);  // the very error, not a copy of its text
  EXPECT_EQ(wrapped->last_set, "v2");
}

struct OptionalOpsCase {
  std::string_view name;
  std::shared_ptr<stdflag::Value> wrapped;
  DynamicValue get;
  bool is_bool;
};

TEST(StandardFlagTest, OptionalOperationsOfTheWrappedValue) {
  const OptionalOpsCase cases[] = {
      {"neither", std::make_shared<PlainValue>(), DynamicValue(), false},
      {"both, not boolean", std::make_shared<FullValue>(false), DynamicValue(std::int64_t{42}),
       false},
      {"both, boolean", std::make_shared<FullValue>(true), DynamicValue(std::int64_t{42}), true},
  };
  for (const OptionalOpsCase& c : cases) {
    const Flag flag = ImportedFlag(c.wrapped);
    EXPECT_EQ(flag.value->Get(), c.get) << c.name;
    EXPECT_EQ(flag.value->IsBoolFlag(), c.is_bool) << c.name;
    EXPECT_EQ(IsBoolean(&flag), c.is_bool) << c.name;
    // The adaptor never describes its kind.
    EXPECT_EQ(flag.value->TypeDescription(), std::nullopt) << c.name;
    EXPECT_EQ(TypeDescriptionOf(&flag), std::nullopt) << c.name;
    EXPECT_FALSE(flag.value->ListsDefaultQuoted()) << c.name;
  }
}

// The imported flag shares its value object with the facility, so setting it
// through the adaptor sets the facility's variable.
TEST(StandardFlagTest, SharesTheFacilityValue) {
  bool* verbose = stdflag::Bool("verbose", false, "be chatty");
  std::string* mode = stdflag::String("mode", "fast", "how to run");
  std::optional<Flag> imported_mode;
  std::optional<Flag> imported_verbose;
  stdflag::VisitAll([&](const stdflag::Flag& f) {
    (f.name == "mode" ? imported_mode : imported_verbose) = ImportedFlag(f.value);
  });
  ASSERT_TRUE(imported_mode && imported_verbose);

  EXPECT_TRUE(IsBoolean(&*imported_verbose));
  EXPECT_FALSE(imported_verbose->value->Set("true"));
  EXPECT_TRUE(*verbose);
  EXPECT_EQ(imported_verbose->value->Get(), DynamicValue(true));
  EXPECT_EQ(imported_verbose->value->Set("nope").Message(),
            R"(strconv.ParseBool: parsing "nope": invalid syntax)");

  EXPECT_FALSE(IsBoolean(&*imported_mode));
  EXPECT_EQ(imported_mode->def_value, "fast");
  EXPECT_FALSE(imported_mode->value->Set("slow"));
  EXPECT_EQ(*mode, "slow");
  EXPECT_EQ(imported_mode->value->String(), "slow");
}

}  // namespace
}  // namespace orchard::base::flag
