// The value of one escape of the newer mangling scheme; shared by the
// decoder and its tests only.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orchard::base::demangle::internal {

// Reads `digits` as a hexadecimal integer: one optional leading '+' or '-',
// then one or more digits 0-9, a-f, A-F (no prefix, no separators). Returns
// the value, or nothing when the text does not read or the value lies
// outside the signed 32-bit range. Safe from any thread.
std::optional<std::int32_t> HexDigitsToRune(std::string_view digits);

}  // namespace orchard::base::demangle::internal
