#include "units/units.h"

#include <cstdint>
#include <string>

#include "orchard/base/flag/flag.h"

namespace units {
namespace {

// Declared by this package ("acme/units"), in a static library that the
// program reaches through a shared library: declared once all the same.
std::string* unit =
    orchard::base::flag::Choice("unit", "B", {"B", "KiB", "MiB"}, "the unit of sizes");

}  // namespace

std::string Show(std::uint64_t bytes) {
  if (*unit == "KiB") return std::to_string(bytes / 1024) + " KiB";
  if (*unit == "MiB") return std::to_string(bytes / (1024 * 1024)) + " MiB";
  return std::to_string(bytes) + " B";
}

}  // namespace units
