// Build stamps of greet, for builds without the CMake package (which
// writes them itself through orchard_build_stamps).
#include "orchard/base/build/link_stamp.h"

ORCHARD_BUILD_STAMP(_BUILD_TARGET, "//acme/greet:greet")
