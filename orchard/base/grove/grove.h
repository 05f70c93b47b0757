// The start-up sequence: one call, Init, that completes a program's start.
//
// The tool's main calls Init before anything else: it parses the command
// line into the declared flags (so a bad flag or a help request ends the run
// there) and then runs the start-up functions that the libraries registered
// while they initialised, which in the tool start the start-up flusher
// (flush.h) and the launch logger (base/toollog). Without it no flag is set
// and no launch is recorded.
#pragma once

#include <functional>
#include <string>

#include "orchard/base/grove/flush.h"

namespace orchard::base::grove {

// What RegisterInit takes; Init calls it once, on the main thread.
using StartupFunction = std::function<void()>;

// Runs the package initialisation of the start-up package and of what it
// builds on, in this order: the flag library, the file check points, the build
// stamps, the launch logger (which declares its flags); then registers the
// two start-up functions (the start-up flusher's starter, then the launch
// logger's Init). Idempotent; main thread only. Never required: Init runs
// it before parsing, so the libraries' flags are always parsed and listed
// and their start-up functions always run. Calling it earlier (first thing
// in main) only moves those two start-up functions before the ones the
// program registers after the call, and declares the libraries' flags so
// that the program can look them up before Init.
void InitPackage();

// Completes the start: runs InitPackage if nothing has yet, parses the
// command line into the process-wide flag set (a rejected command line, a
// help request or an argument-check run ends the process there), has the
// clock read the local zone (TZ) afresh, then runs the registered start-up
// functions in registration order on the calling thread, so the zone is
// read before any of them starts background work. Call once, from the main
// thread; a second call writes "YYYY/MM/DD hh:mm:ss " and kRepeatedStartText
// to standard error and panics with that text.
void Init();

// Registers a start-up function for Init to run. Call while packages
// initialise, on the main thread (a start-up function may register, but what
// it registers does not run).
void RegisterInit(StartupFunction f);

// The fixed text of the standard-logger line and the panic of a repeated
// start (a second Init). It is an output kept byte for byte: the names in it
// are part of the text, not functions of this package, whose one start is
// Init.
inline constexpr const char* kRepeatedStartText = "grove.Init/InitArchive: called multiple times";

}  // namespace orchard::base::grove
