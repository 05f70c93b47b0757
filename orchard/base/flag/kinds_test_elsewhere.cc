// Built with ORCHARD_PACKAGE set to kElsewhere (see CMakeLists.txt).
#include "orchard/base/flag/kinds_test_shade.h"

namespace orchard::base::flag::kinds_test {

void DeclareShadesElsewhere(FlagSet& set) {
  Var("there", Shade::kDark, "u", kShade);
  set.Var("there_on_set", Shade::kDark, "u", kShade);
}

}  // namespace orchard::base::flag::kinds_test
