/*
 * Adapts a platform flag value to the library's own value interface. Setting and text go straight
 * to the held value; read-back and the boolean answer are optional there, so a cast probes for
 * them.
 */
#include "orchard/base/flag/standard_flag.h"

namespace orchard::base::flag {

namespace stdflag = platform::stdflag;

DynamicValue standardFlag::Get() const {
  if (const auto* getter = dynamic_cast<const stdflag::Getter*>(value_.get())) {
    return getter->Get();
  }
  // A held value without read-back gives an empty DynamicValue.
  return {};
}

platform::errors::Error standardFlag::Set(std::string_view text) { return value_->Set(text); }

std::string standardFlag::String() const { return value_->String(); }

bool standardFlag::IsBoolFlag() const {
  if (const auto* bool_flag = dynamic_cast<const stdflag::BoolFlag*>(value_.get())) {
    return bool_flag->IsBoolFlag();
  }
  return false;
}

}  // namespace orchard::base::flag
