// Weak empty link-time texts: what a program gets for every stamp its build
// does not supply. Kept apart from the readers so that no compiler sees
// these values where it reads a stamp.
#include "orchard/base/build/internal/linked.h"

#define ORCHARD_WEAK __attribute__((weak))

namespace orchard::base::build::internal {

#define ORCHARD_BUILD_STAMP_ENTRY(variable, link_name, default_text) \
  extern ORCHARD_WEAK const char* const kLinked##link_name = "";
#include "orchard/base/build/stamps.inc"
#undef ORCHARD_BUILD_STAMP_ENTRY

}  // namespace orchard::base::build::internal
