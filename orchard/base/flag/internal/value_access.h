// What the library reaches inside a value: the variable it views (for the
// checks of checked.h), and, for its testing component, putting a saved
// value back exactly, which no text can do for every value (the empty
// list and the list of one empty text print alike, and an element holding
// "," splits).
#pragma once

#include "orchard/base/flag/value.h"

namespace orchard::base::flag::internal {

struct ValueAccess {
  // Stores `saved`, which `value`'s Get returned, back into its variable
  // exactly; false, changing nothing, when the value cannot.
  static bool Restore(Value& value, const DynamicValue& saved) { return value.Restore(saved); }
  // The address of the variable that `value` views, or nullptr.
  static const void* Variable(const Value& value) { return value.Variable(); }
};

}  // namespace orchard::base::flag::internal
