/*
 * Builds one report line, leaving the unit and rounding to units::Show.
 */
#include "core/core.h"

#include <cstdint>
#include <string>

#include "units/units.h"

namespace core {

std::string Line(const std::string& name, std::uint64_t bytes) {
  return name + ": " + units::Show(bytes);
}

}  // namespace core
