// Build stamps: facts about the build that the program carries, fixed when
// the program is linked, with defaults for the ones the build left empty.
//
// The stamps are read by name (build::build_target). A program gets them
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
// Each holds the stamp of the same name in capitals with a leading
// underscore, as every build of the house names them (build_target holds
// _BUILD_TARGET).
extern Stamp build_info;                 // one-line account, user@host:dir; "redacted@redacted:."
extern Stamp build_tool;                 // build tool and release; "unknown"
extern Stamp build_directory;            // directory of the build; "."
extern Stamp build_hostname;             // host of the build; "redacted"
extern Stamp build_client;               // workspace (client) of the build; "redacted"
extern Stamp build_timestamp;            // build time, seconds since the epoch; "0"
extern Stamp build_client_mint_status;   // mint status of that workspace; "unknown"
extern Stamp build_depot_path;           // depot path of the sources; "redacted"
extern Stamp build_target;               // build target (label) of the program; "unknown"
extern Stamp build_compiler;             // the compiler; "unknown"
extern Stamp cairn_snapshot;             // CAIRN workspace snapshot; "unknown"
extern Stamp cairn_user;                 // CAIRN workspace user; "unknown"
extern Stamp cairn_workspace_id;         // CAIRN workspace id; "unknown"
extern Stamp cairn_workspace_name;       // CAIRN workspace name; "unknown"
extern Stamp verifiable;                 // whether the build is verifiable; "0"
extern Stamp build_changelist;           // changelist number; no default, may stay empty

// The defaults table: every stamp that has a default (all but
// build_changelist), keyed by the stamp itself, with its default text.
// Built on first use, never destroyed. Main thread.
const std::unordered_map<Stamp*, std::string>& DefaultValues();

// Gives every empty stamp (length 0) its default; a stamp holding any text,
// even a single blank, keeps it. Runs once: later calls do nothing, so a
// stamp changed afterwards is never restored. Call while the process
// initialises, on the main thread, before anything reads the stamps.
void InitPackage();

// The build time: the point in time build_timestamp whole seconds after the
// Unix epoch, in the local zone, with no fraction of a second. The stamps
// read as numbers thus: an optional "+" or "-" then one or more decimal
// digits and nothing else; a number beyond the int64 range reads as the
// nearest end of the range; any other text, the empty one included, as 0
// (so a timestamp that is not a number gives the epoch itself).
platform::clock::Time Time();

// The build time as whole seconds since the Unix epoch: build_timestamp
// read as a decimal number, 0 when it is not one.
std::int64_t TimeUnixSeconds();

// The changelist number: build_changelist read as a number, as Time reads
// the timestamp; 0 when it is empty or not a number.
std::int64_t CL();

}  // namespace orchard::base::build
