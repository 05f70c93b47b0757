// What the library's testing component reaches inside a value: putting a
// list back exactly, which no text can do (the empty list and the list of
// one empty text print alike, and an element holding "," splits).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "orchard/base/flag/value.h"

namespace orchard::base::flag::internal {

struct ValueAccess {
  // The list that `value` views.
  static const std::vector<std::string>& List(const StringListValue& value) { return *value.p_; }
  // Replaces the list that `value` views with `list`.
  static void SetList(StringListValue& value, std::vector<std::string> list) {
    *value.p_ = std::move(list);
  }
};

}  // namespace orchard::base::flag::internal
