// Weak empty link-time texts: what a program gets for every stamp its build
// does not supply. Kept apart from the readers so that no compiler sees
// these values where it reads a stamp.
#include "orchard/base/build/internal/linked.h"

#define ORCHARD_WEAK __attribute__((weak))

namespace orchard::base::build::internal {

extern ORCHARD_WEAK const char* const linked_build_info = "";
extern ORCHARD_WEAK const char* const linked_build_tool = "";
extern ORCHARD_WEAK const char* const linked_build_directory = "";
extern ORCHARD_WEAK const char* const linked_build_hostname = "";
extern ORCHARD_WEAK const char* const linked_build_client = "";
extern ORCHARD_WEAK const char* const linked_build_timestamp = "";
extern ORCHARD_WEAK const char* const linked_build_client_mint_status = "";
extern ORCHARD_WEAK const char* const linked_build_depot_path = "";
extern ORCHARD_WEAK const char* const linked_build_target = "";
extern ORCHARD_WEAK const char* const linked_build_compiler = "";
extern ORCHARD_WEAK const char* const linked_cairn_snapshot = "";
extern ORCHARD_WEAK const char* const linked_cairn_user = "";
extern ORCHARD_WEAK const char* const linked_cairn_workspace_id = "";
extern ORCHARD_WEAK const char* const linked_cairn_workspace_name = "";
extern ORCHARD_WEAK const char* const linked_verifiable = "";
extern ORCHARD_WEAK const char* const linked_build_changelist = "";

}  // namespace orchard::base::build::internal
