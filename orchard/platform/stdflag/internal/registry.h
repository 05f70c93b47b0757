// The registry behind the facility; not for use outside platform/stdflag but
// by tests and the flag library's testing component, which save and restore
// it.
#pragma once

#include <map>
#include <string>

#include "orchard/platform/stdflag/stdflag.h"

namespace orchard::platform::stdflag::internal {

// Every declared flag, and whether Parse has run. Copying it copies the
// declarations; the value objects stay shared.
struct Registry {
  std::map<std::string, Flag> flags;  // std::string orders names byte by byte
  bool parsed = false;
};

// The process-wide registry. Created on first use and never destroyed. Main
// thread only.
Registry& TheRegistry();

}  // namespace orchard::platform::stdflag::internal
