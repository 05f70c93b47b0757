// The conversions records of the library's own kinds, which the kinds'
// constructors of value.h and kinds.h and the typed declarations of a
// FlagSet view their variables through.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "orchard/base/flag/value.h"

namespace orchard::base::flag::internal {

// The four basic kinds of value.h.
Conversions<bool> BoolConversions();
Conversions<std::int64_t> IntConversions();
Conversions<std::string> StringConversions();
Conversions<std::vector<std::string>> StringListConversions();

// The kinds of kinds.h. A choice takes one of `choices`, compared byte for
// byte.
Conversions<double> DoubleConversions();
Conversions<std::uint64_t> Uint64Conversions();
Conversions<std::chrono::nanoseconds> DurationConversions();
Conversions<std::string> ChoiceConversions(std::vector<std::string> choices);

}  // namespace orchard::base::flag::internal
