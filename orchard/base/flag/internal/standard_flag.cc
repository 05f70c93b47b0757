/*
 * Hands each call to the shared wrapped value and caches nothing, so every answer is that value's
 * own at that moment.
 */
#include "orchard/base/flag/internal/standard_flag.h"

namespace orchard::base::flag::internal {

DynamicValue StandardFlag::Get() const { return value_->Get(); }

platform::errors::Error StandardFlag::Set(std::string_view text) { return value_->Set(text); }

std::string StandardFlag::String() const { return value_->String(); }

bool StandardFlag::IsBoolFlag() const { return value_->IsBoolFlag(); }

}  // namespace orchard::base::flag::internal
