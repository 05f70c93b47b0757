// Choosing a program's default of the flag syslog_on_start from its own
// source, for builds that do not use the CMake package's
// orchard_syslog_on_start_default() (which writes this line itself).
//
//   #include "orchard/base/toollog/syslog_default.h"
//   ORCHARD_SYSLOG_ON_START_DEFAULT(false)
//
// Write the line once, at global namespace scope (outside any namespace of
// your own), in one source file of the program, with no semicolon after it.
// The flag is then declared with that default: -helpfull and -helpxml show
// it, and -syslog_on_start=true still turns the logger on. A program without
// the line keeps the default true. The value is fixed when the program
// links, so it holds whatever order the program's parts initialise in.
#pragma once

#include "orchard/base/toollog/internal/linked_default.h"

// Defines the program's default of syslog_on_start as `value` (true or
// false). A second definition in the same program does not link.
#define ORCHARD_SYSLOG_ON_START_DEFAULT(value) \
  const bool ::orchard::base::toollog::internal::kLinkedSyslogOnStartDefault = (value);
