// What the library's testing component reaches inside a value: putting a
// saved value back exactly, which no text can do for every value (the empty
// list and the list of one empty text print alike, and an element holding
// "," splits).
#pragma once

#include "orchard/base/flag/value.h"

namespace orchard::base::flag::internal {

struct ValueAccess {
  // Stores `saved`, which `value`'s Get returned, back into its variable
  // exactly; false, changing nothing, when the value cannot.
  static bool Restore(Value& value, const DynamicValue& saved) { return value.Restore(saved); }
};

}  // namespace orchard::base::flag::internal
