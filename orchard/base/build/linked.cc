// Weak empty link-time texts: what a program gets for every stamp its build
// does not supply. Kept apart from the readers so that no compiler sees
// these values where it reads a stamp.
#include "orchard/base/build/internal/linked.h"

#define ORCHARD_WEAK __attribute__((weak))

namespace orchard::base::build::internal {

extern ORCHARD_WEAK const char* const linked_BUILD_INFO = "";
extern ORCHARD_WEAK const char* const linked_BUILD_TOOL = "";
extern ORCHARD_WEAK const char* const linked_BUILD_DIRECTORY = "";
extern ORCHARD_WEAK const char* const linked_BUILD_HOSTNAME = "";
extern ORCHARD_WEAK const char* const linked_BUILD_CLIENT = "";
extern ORCHARD_WEAK const char* const linked_BUILD_TIMESTAMP = "";
extern ORCHARD_WEAK const char* const linked_BUILD_CLIENT_MINT_STATUS = "";
extern ORCHARD_WEAK const char* const linked_BUILD_DEPOT_PATH = "";
extern ORCHARD_WEAK const char* const linked_BUILD_TARGET = "";
extern ORCHARD_WEAK const char* const linked_BUILD_COMPILER = "";
extern ORCHARD_WEAK const char* const linked_CAIRN_SNAPSHOT = "";
extern ORCHARD_WEAK const char* const linked_CAIRN_USER = "";
extern ORCHARD_WEAK const char* const linked_CAIRN_WORKSPACE_ID = "";
extern ORCHARD_WEAK const char* const linked_CAIRN_WORKSPACE_NAME = "";
extern ORCHARD_WEAK const char* const linked_VERIFIABLE = "";
extern ORCHARD_WEAK const char* const linked_BUILD_CHANGELIST = "";

}  // namespace orchard::base::build::internal
