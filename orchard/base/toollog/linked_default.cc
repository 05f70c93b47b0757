// The weak default of syslog_on_start: what a program gets when its build
// supplies none. Kept apart from toollog.cc so that no compiler sees this
// value where the flag is declared.
#include "orchard/base/toollog/internal/linked_default.h"

#define ORCHARD_WEAK __attribute__((weak))

namespace orchard::base::toollog::internal {

extern ORCHARD_WEAK const bool kLinkedSyslogOnStartDefault = true;

}  // namespace orchard::base::toollog::internal
