// How the stamps read as numbers; not for use outside base/build.
#pragma once

#include <cstdint>
#include <string_view>

namespace orchard::base::build::internal {

// An optional "+" or "-" then one or more decimal digits and nothing else
// reads as that number; beyond the int64 range, as the nearest end of the
// range. Any other text, the empty one included, reads as 0.
std::int64_t ReadDecimal(std::string_view text);

}  // namespace orchard::base::build::internal
