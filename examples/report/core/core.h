// The shared library of report: the lines that it prints.
#pragma once

#include <cstdint>
#include <string>

namespace core {

// One line of the report: a name and its size in the chosen unit.
std::string Line(const std::string& name, std::uint64_t bytes);

}  // namespace core
