#include "orchard/base/flag/internal/standard_flag.h"

namespace orchard::base::flag::internal {

namespace stdflag = platform::stdflag;

DynamicValue StandardFlag::Get() const {
  if (const auto* getter = dynamic_cast<const stdflag::Getter*>(value_.get())) {
    return getter->Get();
  }
  return {};
}

platform::errors::Error StandardFlag::Set(std::string_view text) { return value_->Set(text); }

std::string StandardFlag::String() const { return value_->String(); }

bool StandardFlag::IsBoolFlag() const {
  if (const auto* bool_flag = dynamic_cast<const stdflag::BoolFlag*>(value_.get())) {
    return bool_flag->IsBoolFlag();
  }
  return false;
}

}  // namespace orchard::base::flag::internal
