// The unit that sizes are shown in, which the flag -unit chooses.
#pragma once

#include <cstdint>
#include <string>

namespace units {

// `bytes` in the unit that -unit names, e.g. "2048 B" or "2 KiB".
std::string Show(std::uint64_t bytes);

}  // namespace units
