// The task-status hook itself; not for use outside base/taskstatus but by
// tests, which save and restore it.
#pragma once

#include "orchard/base/taskstatus/taskstatus.h"

namespace orchard::base::taskstatus::internal {

// The process-wide hook that Set calls; empty, the default that does
// nothing, until SetHook replaces it. Never destroyed, so Set stays usable
// while the process ends. Main thread only.
Hook& CurrentHook();

}  // namespace orchard::base::taskstatus::internal
