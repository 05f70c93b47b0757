// The package's state beyond the stamps themselves; not for use outside
// base/build but by tests, which save and restore the stamps.
#pragma once

#include <atomic>
#include <vector>

#include "orchard/base/build/stamp.h"

namespace orchard::base::build::internal {

// Whether InitPackage has run. Constant-initialised.
std::atomic<bool>& InitPackageRan();

// Every stamp, in the order of build.h's declarations. Built on first use,
// never destroyed. Main thread.
const std::vector<Stamp*>& AllStamps();

}  // namespace orchard::base::build::internal
