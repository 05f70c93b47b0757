#include "orchard/base/flag/value.h"

#include <string>
#include <utility>

#include "orchard/platform/strconv/strconv.h"

namespace orchard::base::flag {

DynamicValue boolValue::Get() const { return *p_; }

platform::errors::Error boolValue::Set(std::string_view text) {
  return platform::strconv::ParseBool(text, p_);
}

std::string boolValue::String() const { return *p_ ? "true" : "false"; }

bool boolValue::IsBoolFlag() const { return true; }

std::string boolValue::TypeDescription() const { return "bool"; }

DynamicValue intValue::Get() const { return *p_; }

platform::errors::Error intValue::Set(std::string_view text) {
  return platform::strconv::ParseInt(text, p_);
}

std::string intValue::String() const { return std::to_string(*p_); }

std::string intValue::TypeDescription() const { return "int"; }

DynamicValue stringValue::Get() const { return *p_; }

platform::errors::Error stringValue::Set(std::string_view text) {
  p_->assign(text);
  return {};
}

std::string stringValue::String() const { return *p_; }

std::string stringValue::TypeDescription() const { return "string"; }

DynamicValue stringListValue::Get() const { return *p_; }

platform::errors::Error stringListValue::Set(std::string_view text) {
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

std::string stringListValue::String() const {
  std::string joined;
  for (std::size_t i = 0; i < p_->size(); ++i) {
    if (i > 0) joined += ',';
    joined += (*p_)[i];
  }
  return joined;
}

std::string stringListValue::TypeDescription() const { return "comma delimited string"; }

std::shared_ptr<Value> newBoolValue(bool val, bool* p) {
  *p = val;
  return std::make_shared<boolValue>(p);
}

std::shared_ptr<Value> newIntValue(std::int64_t val, std::int64_t* p) {
  *p = val;
  return std::make_shared<intValue>(p);
}

std::shared_ptr<Value> newStringValue(std::string val, std::string* p) {
  *p = std::move(val);
  return std::make_shared<stringValue>(p);
}

std::shared_ptr<Value> newStringListValue(std::vector<std::string> val,
                                          std::vector<std::string>* p) {
  *p = std::move(val);
  return std::make_shared<stringListValue>(p);
}

}  // namespace orchard::base::flag
