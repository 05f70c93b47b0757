// Build stamps: facts about the build that the program carries, fixed when
// the program is linked, with defaults for the ones the build left empty.
//
// In the tool the launch logger reads them: the launch record names the
// program by build_target and carries the build time (TimeUnixSeconds) and
// the changelist (CL). Any program may read the others.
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

// The stamps, listed with their link names, defaults and meanings in
// stamps.inc (build_info, build_tool, ..., build_target, ...,
// build_changelist). Each holds the stamp of the same name in capitals with
// a leading underscore, as every build of the house names them
// (build_target holds _BUILD_TARGET).
#define ORCHARD_BUILD_STAMP_ENTRY(variable, link_name, default_text) extern Stamp variable;
#include "orchard/base/build/stamps.inc"
#undef ORCHARD_BUILD_STAMP_ENTRY

// The defaults table: every stamp that has a default (all but those whose
// default in stamps.inc is nullptr, such as build_changelist), keyed by the
// stamp itself, with its default text.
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
