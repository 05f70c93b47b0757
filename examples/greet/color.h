// A flag value of the tool's own: one of a few colour names.
#pragma once

#include <string>
#include <string_view>

#include "orchard/base/flag/value.h"
#include "orchard/platform/errors/errors.h"

namespace greet {

enum class Color { kPlain, kRed, kGreen };

// Parses into a Color variable that it does not own; -help shows its
// default by String(), -helpxml its TypeDescription().
class ColorValue final : public orchard::base::flag::Value,
                         public orchard::base::flag::ValueWithTypeDescription {
 public:
  // REQUIRES: `color` outlives the value. Stores `initial` into it.
  ColorValue(Color initial, Color* color) : color_(color) { *color_ = initial; }

  orchard::base::flag::DynamicValue Get() const override { return String(); }
  orchard::platform::errors::Error Set(std::string_view text) override;
  std::string String() const override;
  std::string TypeDescription() const override { return "color"; }

 private:
  Color* color_;
};

// The terminal escape that starts text in `color` ("" for kPlain).
std::string_view Escape(Color color);

}  // namespace greet
