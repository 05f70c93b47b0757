// The link-time texts behind the build stamps. The build package defines
// each as a weak empty text; a build that supplies a stamp links a strong
// definition in its place (see cmake/build_stamps.cmake). Not for use
// outside base/build and the generated stamp sources.
#pragma once

namespace orchard::base::build::internal {


// kLinked_BUILD_INFO, ...: one per line of stamps.inc, named after the
// stamp's link name.
#define ORCHARD_BUILD_STAMP_ENTRY(variable, link_name, default_text) \
  extern const char* const kLinked##link_name;
#include "orchard/base/build/stamps.inc"
#undef ORCHARD_BUILD_STAMP_ENTRY

}  // namespace orchard::base::build::internal
