// What the library reaches inside a value: the variable it views (for the
// checks of checked.h); putting a saved value back exactly, for the testing
// component (no text can do it for every value: the empty list and the list
// of one empty text print alike, and an element holding "," splits); and
// the conversion a value lacks, for the declaration checks.
#pragma once

#include <string_view>

#include "orchard/base/flag/value.h"

namespace orchard::base::flag::internal {

struct ValueAccess {
  // Stores `saved`, which `value`'s Get returned, back into its variable
  // exactly; false, changing nothing, when the value cannot.
  static bool Restore(Value& value, const DynamicValue& saved) { return value.Restore(saved); }
  // The address of the variable that `value` views, or nullptr.
  static const void* Variable(const Value& value) { return value.Variable(); }
  // The conversion that `value` lacks ("parse" or "format"), or "".
  static std::string_view MissingConversion(const Value& value) {
    return value.MissingConversion();
  }
  // `value` as an acting flag of the library's own, or nullptr.
  static ActingValue* Acting(Value& value) { return value.Acting(); }
};

}  // namespace orchard::base::flag::internal
