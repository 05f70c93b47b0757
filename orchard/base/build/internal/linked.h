// The link-time texts behind the build stamps. The build package defines
// each as a weak empty text; a build that supplies a stamp links a strong
// definition in its place (see cmake/build_stamps.cmake). Not for use
// outside base/build and the generated stamp sources.
#pragma once

namespace orchard::base::build::internal {


extern const char* const linked_build_info;
extern const char* const linked_build_tool;
extern const char* const linked_build_directory;
extern const char* const linked_build_hostname;
extern const char* const linked_build_client;
extern const char* const linked_build_timestamp;
extern const char* const linked_build_client_mint_status;
extern const char* const linked_build_depot_path;
extern const char* const linked_build_target;
extern const char* const linked_build_compiler;
extern const char* const linked_cairn_snapshot;
extern const char* const linked_cairn_user;
extern const char* const linked_cairn_workspace_id;
extern const char* const linked_cairn_workspace_name;
extern const char* const linked_verifiable;
extern const char* const linked_build_changelist;

}  // namespace orchard::base::build::internal
