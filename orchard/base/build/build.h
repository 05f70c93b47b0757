// Build stamps: facts about the build that the program carries, fixed when
// the program is linked, with defaults for the ones the build left empty.
//
// The stamps are read by name (build::_BUILD_TARGET). A program gets them
// from its build through orchard_build_stamps (cmake/build_stamps.cmake);
// a stamp the build does not supply is empty until InitPackage fills it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "orchard/base/build/stamp.h"
#include "orchard/platform/clock/clock.h"

namespace orchard::base::build {

// The sixteen stamps, with the default InitPackage gives each when empty.
// They keep the names the stamps have in every build of the house.
// NOLINTBEGIN(readability-identifier-naming,bugprone-reserved-identifier)
extern Stamp _BUILD_INFO;                // one-line account, user@host:dir; "redacted@redacted:."
extern Stamp _BUILD_TOOL;                // build tool and release; "unknown"
extern Stamp _BUILD_DIRECTORY;           // directory of the build; "."
extern Stamp _BUILD_HOSTNAME;            // host of the build; "redacted"
extern Stamp _BUILD_CLIENT;              // workspace (client) of the build; "redacted"
extern Stamp _BUILD_TIMESTAMP;           // build time, seconds since the epoch; "0"
extern Stamp _BUILD_CLIENT_MINT_STATUS;  // mint status of that workspace; "unknown"
extern Stamp _BUILD_DEPOT_PATH;          // depot path of the sources; "redacted"
extern Stamp _BUILD_TARGET;              // build target (label) of the program; "unknown"
extern Stamp _BUILD_COMPILER;            // the compiler; "unknown"
extern Stamp _CAIRN_SNAPSHOT;            // CAIRN workspace snapshot; "unknown"
extern Stamp _CAIRN_USER;                // CAIRN workspace user; "unknown"
extern Stamp _CAIRN_WORKSPACE_ID;        // CAIRN workspace id; "unknown"
extern Stamp _CAIRN_WORKSPACE_NAME;      // CAIRN workspace name; "unknown"
extern Stamp _VERIFIABLE;                // whether the build is verifiable; "0"
extern Stamp _BUILD_CHANGELIST;          // changelist number; no default, may stay empty
// NOLINTEND(readability-identifier-naming,bugprone-reserved-identifier)

// The defaults table: every stamp that has a default (all but
// _BUILD_CHANGELIST), keyed by the stamp itself, with its default text.
// Built on first use, never destroyed. Main thread.
const std::unordered_map<Stamp*, std::string>& DefaultValues();

// Gives every empty stamp (length 0) its default; a stamp holding any text,
// even a single blank, keeps it. Runs once: later calls do nothing, so a
// stamp changed afterwards is never restored. Call while the process
// initialises, on the main thread, before anything reads the stamps.
void InitPackage();

// The build time: the point in time _BUILD_TIMESTAMP whole seconds after the
// Unix epoch, in the local zone, with no fraction of a second. The stamps
// read as numbers thus: an optional "+" or "-" then one or more decimal
// digits and nothing else; a number beyond the int64 range reads as the
// nearest end of the range; any other text, the empty one included, as 0
// (so a timestamp that is not a number gives the epoch itself).
platform::clock::Time Time();

// The build time as whole seconds since the Unix epoch: _BUILD_TIMESTAMP
// read as a decimal number, 0 when it is not one.
std::int64_t TimeUnixSeconds();

// The changelist number: _BUILD_CHANGELIST read as a number, as Time reads
// the timestamp; 0 when it is empty or not a number.
std::int64_t CL();

}  // namespace orchard::base::build
