// Supplying a build stamp's text from a program's own source, for builds
// that do not use the CMake package's orchard_build_stamps() (which writes
// these definitions itself).
//
//   #include "orchard/base/build/link_stamp.h"
//   ORCHARD_BUILD_STAMP(_BUILD_TARGET, "//acme/greet:greet")
//   ORCHARD_BUILD_STAMP(_BUILD_TIMESTAMP, "1700000000")
//
// Write the lines at namespace scope in one source file of the program, each
// stamp at most once. A stamp left out takes its default when the program
// starts (build::InitPackage).
#pragma once

#include "orchard/base/build/internal/linked.h"

// Defines the link-time text of the stamp named `stamp` (one of the sixteen
// names listed in build.h, e.g. _BUILD_TARGET) as `text`, a string literal.
#define ORCHARD_BUILD_STAMP(stamp, text) \
  ORCHARD_INTERNAL_BUILD_STAMP(ORCHARD_INTERNAL_LINKED##stamp, text)

#define ORCHARD_INTERNAL_BUILD_STAMP(symbol, text) \
  namespace orchard::base::build::internal {        \
  const char* const symbol = text;                  \
  }

// The link-time text of each stamp.
#define ORCHARD_INTERNAL_LINKED_BUILD_INFO kLinkedBuildInfo
#define ORCHARD_INTERNAL_LINKED_BUILD_TOOL kLinkedBuildTool
#define ORCHARD_INTERNAL_LINKED_BUILD_DIRECTORY kLinkedBuildDirectory
#define ORCHARD_INTERNAL_LINKED_BUILD_HOSTNAME kLinkedBuildHostname
#define ORCHARD_INTERNAL_LINKED_BUILD_CLIENT kLinkedBuildClient
#define ORCHARD_INTERNAL_LINKED_BUILD_TIMESTAMP kLinkedBuildTimestamp
#define ORCHARD_INTERNAL_LINKED_BUILD_CLIENT_MINT_STATUS kLinkedBuildClientMintStatus
#define ORCHARD_INTERNAL_LINKED_BUILD_DEPOT_PATH kLinkedBuildDepotPath
#define ORCHARD_INTERNAL_LINKED_BUILD_TARGET kLinkedBuildTarget
#define ORCHARD_INTERNAL_LINKED_BUILD_COMPILER kLinkedBuildCompiler
#define ORCHARD_INTERNAL_LINKED_CAIRN_SNAPSHOT kLinkedCairnSnapshot
#define ORCHARD_INTERNAL_LINKED_CAIRN_USER kLinkedCairnUser
#define ORCHARD_INTERNAL_LINKED_CAIRN_WORKSPACE_ID kLinkedCairnWorkspaceId
#define ORCHARD_INTERNAL_LINKED_CAIRN_WORKSPACE_NAME kLinkedCairnWorkspaceName
#define ORCHARD_INTERNAL_LINKED_VERIFIABLE kLinkedVerifiable
#define ORCHARD_INTERNAL_LINKED_BUILD_CHANGELIST kLinkedBuildChangelist
