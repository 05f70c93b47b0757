// Supplying a build stamp's text from a program's own source, for builds
// that do not use the CMake package's orchard_build_stamps() (which writes
// these lines itself).
//
//   #include "orchard/base/build/link_stamp.h"
//   ORCHARD_BUILD_STAMP(_BUILD_TARGET, "//acme/greet:greet")
//   ORCHARD_BUILD_STAMP(_BUILD_TIMESTAMP, "1700000000")
//
// Write the lines at namespace scope in one source file of the program, each
// stamp at most once. A stamp left out takes its default when the program
// starts (build::InitPackage).
#pragma once

#include "orchard/base/build/internal/linked.h"

// Defines the link-time text of `stamp` (one of the sixteen names in
// build.h, e.g. _BUILD_TARGET) as `text`, a string literal.
#define ORCHARD_BUILD_STAMP(stamp, text)                             \
  namespace orchard::base::build::internal {                         \
  extern const char* const linked##stamp;                            \
  const char* const linked##stamp = text;                            \
  }
