// A flag type of the tool's own: one of a few colour names.
#pragma once

#include <string>
#include <string_view>

#include "orchard/base/flag/kinds.h"
#include "orchard/platform/errors/errors.h"

namespace greet {

enum class Color { kPlain, kRed, kGreen };

// Reads a colour name into *color; otherwise says what it wants.
orchard::platform::errors::Error ParseColor(std::string_view text, Color* color);
// The name of a colour, as ParseColor reads it back.
std::string FormatColor(const Color& color);

// What a colour flag needs: the type's name for -helpxml and the two
// conversions. flag::Var declares such a flag in one line.
inline const orchard::base::flag::Conversions<Color> kColorFlag{"color", ParseColor, FormatColor};

// The terminal escape that starts text in `color` ("" for kPlain).
std::string_view Escape(Color color);

}  // namespace greet
