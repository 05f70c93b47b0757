// The facility's own value kinds behind Bool and String.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "orchard/platform/stdflag/stdflag.h"
#include "orchard/platform/strconv/strconv.h"

namespace orchard::platform::stdflag {
namespace {

// Each kind owns its variable; the registry keeps the value, and so the
// variable, until the process ends.
class BoolValue final : public Value {
 public:
  explicit BoolValue(bool value) : value_(value) {}
  bool* Variable() { return &value_; }
  std::string String() const override { return value_ ? "true" : "false"; }
  // Parses straight into the variable that Variable() hands out, so its holder sees the new value
  // without asking the flag again.
  errors::Error Set(std::string_view text) override { return strconv::ParseBool(text, &value_); }
  DynamicValue Get() const override { return value_; }
  bool IsBoolFlag() const override { return true; }

 private:
  bool value_;
};

class StringValue final : public Value {
 public:
  explicit StringValue(std::string value) : value_(std::move(value)) {}
  std::string* Variable() { return &value_; }
  std::string String() const override { return value_; }
  // Accepts any text, the empty one included, and so never returns an error. The string object
  // stays the same, which keeps the pointer returned by Variable() valid.
  errors::Error Set(std::string_view text) override {
    value_.assign(text);
    return {};
  }
  DynamicValue Get() const override { return value_; }

 private:
  std::string value_;
};

}  // namespace

bool* Bool(const std::string& name, bool value, const std::string& usage) {
  auto flag_value = std::make_shared<BoolValue>(value);
  // Var gets a copy of the shared pointer, so flag_value can still be used below. When the name is
  // taken, Var raises and the new object is released without a pointer to its variable having been
  // returned.
  Var(flag_value, name, usage);
  return flag_value->Variable();
}

std::string* String(const std::string& name, const std::string& value, const std::string& usage) {
  auto flag_value = std::make_shared<StringValue>(value);
  Var(flag_value, name, usage);
  return flag_value->Variable();
}

}  // namespace orchard::platform::stdflag
