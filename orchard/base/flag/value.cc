#include "orchard/base/flag/value.h"

#include <string>
#include <utility>

#include "orchard/platform/strconv/strconv.h"

namespace orchard::base::flag {

DynamicValue BoolValue::Get() const { return *p_; }

platform::errors::Error BoolValue::Set(std::string_view text) {
  return platform::strconv::ParseBool(text, p_);
}

std::string BoolValue::String() const { return *p_ ? "true" : "false"; }

bool BoolValue::IsBoolFlag() const { return true; }

std::string BoolValue::TypeDescription() const { return "bool"; }

DynamicValue IntValue::Get() const { return *p_; }

platform::errors::Error IntValue::Set(std::string_view text) {
  return platform::strconv::ParseInt(text, p_);
}

std::string IntValue::String() const { return std::to_string(*p_); }

std::string IntValue::TypeDescription() const { return "int"; }

DynamicValue StringValue::Get() const { return *p_; }

platform::errors::Error StringValue::Set(std::string_view text) {
  p_->assign(text);
  return {};
}

std::string StringValue::String() const { return *p_; }

std::string StringValue::TypeDescription() const { return "string"; }

DynamicValue StringListValue::Get() const { return *p_; }

platform::errors::Error StringListValue::Set(std::string_view text) {
  std::vector<std::string> pieces;
  for (;;) {
    const std::size_t comma = text.find(',');
    pieces.emplace_back(text.substr(0, comma));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  *p_ = std::move(pieces);
  return {};
}

std::string StringListValue::String() const {
  std::string joined;
  for (std::size_t i = 0; i < p_->size(); ++i) {
    if (i > 0) joined += ',';
    joined += (*p_)[i];
  }
  return joined;
}

std::string StringListValue::TypeDescription() const { return "comma delimited string"; }

std::shared_ptr<Value> NewBoolValue(bool val, bool* p) {
  *p = val;
  return std::make_shared<BoolValue>(p);
}

std::shared_ptr<Value> NewIntValue(std::int64_t val, std::int64_t* p) {
  *p = val;
  return std::make_shared<IntValue>(p);
}

std::shared_ptr<Value> NewStringValue(std::string val, std::string* p) {
  *p = std::move(val);
  return std::make_shared<StringValue>(p);
}

std::shared_ptr<Value> NewStringListValue(std::vector<std::string> val,
                                          std::vector<std::string>* p) {
  *p = std::move(val);
  return std::make_shared<StringListValue>(p);
}

}  // namespace orchard::base::flag
