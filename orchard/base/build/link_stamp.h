// Supplying a build stamp's text from a program's own source, for builds
// that do not use the CMake package's orchard_build_stamps() (which writes
// these definitions itself).
//
//   #include "orchard/base/build/link_stamp.h"
//   ORCHARD_BUILD_STAMP(_BUILD_TARGET, "//acme/greet:greet")
//   ORCHARD_BUILD_STAMP(_BUILD_TIMESTAMP, "1700000000")
//
// Write the lines at global namespace scope (outside any namespace of your
// own) in one source file of the program, each stamp at most once, with no
// semicolon after them. A stamp left out takes its default when the program
// starts (build::InitPackage).
#pragma once

#include "orchard/base/build/internal/linked.h"

// Defines the link-time text of the stamp named `stamp` (one of the link
// names of stamps.inc, e.g. _BUILD_TARGET) as `text`, a string literal. A
// name that is no stamp's does not compile: the definition names a
// declaration that does not exist.
#define ORCHARD_BUILD_STAMP(stamp, text) \
  const char* const ::orchard::base::build::internal::kLinked##stamp = text;
