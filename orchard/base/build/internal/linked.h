// The link-time texts behind the build stamps. The build package defines
// each as a weak empty text; a build that supplies a stamp links a strong
// definition in its place (see cmake/build_stamps.cmake). Not for use
// outside base/build and the generated stamp sources.
#pragma once

namespace orchard::base::build::internal {


extern const char* const kLinkedBuildInfo;
extern const char* const kLinkedBuildTool;
extern const char* const kLinkedBuildDirectory;
extern const char* const kLinkedBuildHostname;
extern const char* const kLinkedBuildClient;
extern const char* const kLinkedBuildTimestamp;
extern const char* const kLinkedBuildClientMintStatus;
extern const char* const kLinkedBuildDepotPath;
extern const char* const kLinkedBuildTarget;
extern const char* const kLinkedBuildCompiler;
extern const char* const kLinkedCairnSnapshot;
extern const char* const kLinkedCairnUser;
extern const char* const kLinkedCairnWorkspaceId;
extern const char* const kLinkedCairnWorkspaceName;
extern const char* const kLinkedVerifiable;
extern const char* const kLinkedBuildChangelist;

}  // namespace orchard::base::build::internal
