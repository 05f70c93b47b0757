// The link-time texts behind the build stamps. The build package defines
// each as a weak empty text; a build that supplies a stamp links a strong
// definition in its place (see cmake/build_stamps.cmake). Not for use
// outside base/build and the generated stamp sources.
#pragma once

namespace orchard::base::build::internal {

// NOLINTBEGIN(readability-identifier-naming)

extern const char* const linked_BUILD_INFO;
extern const char* const linked_BUILD_TOOL;
extern const char* const linked_BUILD_DIRECTORY;
extern const char* const linked_BUILD_HOSTNAME;
extern const char* const linked_BUILD_CLIENT;
extern const char* const linked_BUILD_TIMESTAMP;
extern const char* const linked_BUILD_CLIENT_MINT_STATUS;
extern const char* const linked_BUILD_DEPOT_PATH;
extern const char* const linked_BUILD_TARGET;
extern const char* const linked_BUILD_COMPILER;
extern const char* const linked_CAIRN_SNAPSHOT;
extern const char* const linked_CAIRN_USER;
extern const char* const linked_CAIRN_WORKSPACE_ID;
extern const char* const linked_CAIRN_WORKSPACE_NAME;
extern const char* const linked_VERIFIABLE;
extern const char* const linked_BUILD_CHANGELIST;
// NOLINTEND(readability-identifier-naming)

}  // namespace orchard::base::build::internal
