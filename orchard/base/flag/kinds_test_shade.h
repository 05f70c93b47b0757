// A flag type of a program's own for the tests of the kinds, and a file of
// another package that declares flags of it.
#pragma once

#include <string>
#include <string_view>

#include "orchard/base/flag/flag.h"
#include "orchard/platform/errors/errors.h"

namespace orchard::base::flag::kinds_test {

enum class Shade { kLight, kDark };

inline platform::errors::Error ParseShade(std::string_view text, Shade* out) {
  if (text == "light") {
    *out = Shade::kLight;
  } else if (text == "dark") {
    *out = Shade::kDark;
  } else {
    return platform::errors::New("want light or dark");
  }
  return {};
}

inline std::string FormatShade(const Shade& shade) {
  return shade == Shade::kDark ? "dark" : "light";
}

inline const Conversions<Shade> kShade{"shade", ParseShade, FormatShade};

// The package that kinds_test_elsewhere.cc's build gives it.
inline constexpr const char* kElsewhere = "orchard/base/flag/elsewhere";

// Declares "there" into CommandLine and "there_on_set" into `set` with Var,
// from a file of the package kElsewhere.
void DeclareShadesElsewhere(FlagSet& set);

}  // namespace orchard::base::flag::kinds_test
