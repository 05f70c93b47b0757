// Weak empty link-time texts: what a program gets for every stamp its build
// does not supply. Kept apart from the readers so that no compiler sees
// these values where it reads a stamp.
#include "orchard/base/build/internal/linked.h"

#define ORCHARD_WEAK __attribute__((weak))

namespace orchard::base::build::internal {

extern ORCHARD_WEAK const char* const kLinkedBuildInfo = "";
extern ORCHARD_WEAK const char* const kLinkedBuildTool = "";
extern ORCHARD_WEAK const char* const kLinkedBuildDirectory = "";
extern ORCHARD_WEAK const char* const kLinkedBuildHostname = "";
extern ORCHARD_WEAK const char* const kLinkedBuildClient = "";
extern ORCHARD_WEAK const char* const kLinkedBuildTimestamp = "";
extern ORCHARD_WEAK const char* const kLinkedBuildClientMintStatus = "";
extern ORCHARD_WEAK const char* const kLinkedBuildDepotPath = "";
extern ORCHARD_WEAK const char* const kLinkedBuildTarget = "";
extern ORCHARD_WEAK const char* const kLinkedBuildCompiler = "";
extern ORCHARD_WEAK const char* const kLinkedCairnSnapshot = "";
extern ORCHARD_WEAK const char* const kLinkedCairnUser = "";
extern ORCHARD_WEAK const char* const kLinkedCairnWorkspaceId = "";
extern ORCHARD_WEAK const char* const kLinkedCairnWorkspaceName = "";
extern ORCHARD_WEAK const char* const kLinkedVerifiable = "";
extern ORCHARD_WEAK const char* const kLinkedBuildChangelist = "";

}  // namespace orchard::base::build::internal
