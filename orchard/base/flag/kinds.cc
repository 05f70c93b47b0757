#include "orchard/base/flag/kinds.h"

#include <string>
#include <utility>

#include "orchard/platform/strconv/strconv.h"

namespace orchard::base::flag {

namespace strconv = platform::strconv;

// The kinds store only what their parse accepted: the strconv parse writes
// into a local first.

DynamicValue DoubleValue::Get() const { return *p_; }

platform::errors::Error DoubleValue::Set(std::string_view text) {
  double parsed = 0;
  if (platform::errors::Error err = strconv::ParseFloat(text, &parsed)) return err;
  *p_ = parsed;
  return {};
}

std::string DoubleValue::String() const { return strconv::FormatFloat(*p_); }

std::string DoubleValue::TypeDescription() const { return "double"; }

DynamicValue Uint64Value::Get() const { return *p_; }

platform::errors::Error Uint64Value::Set(std::string_view text) {
  std::uint64_t parsed = 0;
  if (platform::errors::Error err = strconv::ParseUint(text, &parsed)) return err;
  *p_ = parsed;
  return {};
}

std::string Uint64Value::String() const { return std::to_string(*p_); }

std::string Uint64Value::TypeDescription() const { return "uint64"; }

DynamicValue DurationValue::Get() const { return *p_; }

platform::errors::Error DurationValue::Set(std::string_view text) {
  std::chrono::nanoseconds parsed(0);
  if (platform::errors::Error err = strconv::ParseDuration(text, &parsed)) return err;
  *p_ = parsed;
  return {};
}

std::string DurationValue::String() const { return strconv::FormatDuration(*p_); }

std::string DurationValue::TypeDescription() const { return "duration"; }

DynamicValue ChoiceValue::Get() const { return *p_; }

platform::errors::Error ChoiceValue::Set(std::string_view text) {
  for (const std::string& choice : choices_) {
    if (text == choice) {
      *p_ = choice;
      return {};
    }
  }
  return strconv::ParseError(TypeDescription(), text, "want one of " + ChoiceList());
}

std::string ChoiceValue::ChoiceList() const {
  std::string list;
  for (const std::string& choice : choices_) {
    if (!list.empty()) list += ", ";
    list += choice;
  }
  return list;
}

std::string ChoiceValue::String() const { return *p_; }

std::string ChoiceValue::TypeDescription() const { return "choice"; }

platform::errors::Error TypeParseError(std::string_view type, std::string_view text,
                                       const platform::errors::Error& reason) {
  return strconv::ParseError(type, text, reason.Message());
}

std::shared_ptr<Value> NewDoubleValue(double val, double* p) {
  *p = val;
  return std::make_shared<DoubleValue>(p);
}

std::shared_ptr<Value> NewUint64Value(std::uint64_t val, std::uint64_t* p) {
  *p = val;
  return std::make_shared<Uint64Value>(p);
}

std::shared_ptr<Value> NewDurationValue(std::chrono::nanoseconds val, std::chrono::nanoseconds* p) {
  *p = val;
  return std::make_shared<DurationValue>(p);
}

std::shared_ptr<Value> NewChoiceValue(std::string val, std::vector<std::string> choices,
                                      std::string* p) {
  *p = std::move(val);
  return std::make_shared<ChoiceValue>(p, std::move(choices));
}

}  // namespace orchard::base::flag
