// Flag files, for a program that asks for them: -flagfile=PATH reads
// arguments from a file, one a line, and parses them as if they stood on
// the command line in its place.
//
// A program opts in with one line in main, before grove::Init, so that no
// other program's flags or listings change:
//   flag::EnableFlagFiles();  // CommandLine; or EnableFlagFiles(*set)
// A call in main rather than a component that registers itself when linked:
// nothing in main would name such a component, and a linker drops an
// object of a static library that nothing names.
//
// The file, as read:
//   - each line is one argument, with blanks (spaces, tabs, a carriage
//     return) at its two ends taken off; nothing else is interpreted: no
//     quotes, no escapes, and "-name=a b" is one argument;
//   - blank lines are skipped, and so are lines whose first non-blank
//     character is "#"; a "#" later in a line is part of the argument;
//   - a line -flagfile=PATH or --flagfile=PATH, or a line -flagfile (or
//     --flagfile) with PATH on the next line, is replaced by that file's
//     arguments when the file is read; a relative PATH is taken from the
//     including file's folder. After a line "--" the file's lines are
//     arguments, never expanded;
//   - a file that includes one that is being read (a loop), more than
//     kMaxFlagFileDepth files deep, a file that is not a regular file (a
//     folder, a pipe, a device), a file larger than kMaxFlagFileBytes, or
//     more than kMaxFlagFileTotalBytes read for one -flagfile is refused.
// An error (also a missing or unreadable file, named by its path) is the
// flag's own: "invalid value "PATH" for flag -flagfile: REASON", handled as
// the set handles a bad argument. The arguments read are parsed like any
// others: undefok tolerates names in them, a bad one is reported as it is
// on the command line (without the file's name), a line that is not a flag
// ends the flags there, and later arguments override earlier ones.
#pragma once

#include <cstddef>

#include "orchard/base/flag/flag.h"

namespace orchard::base::flag {

// Limits of what one -flagfile reads (see above).
inline constexpr std::size_t kMaxFlagFileDepth = 32;
inline constexpr std::size_t kMaxFlagFileBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxFlagFileTotalBytes = std::size_t{16} << 20;

// Declares the flag -flagfile into `set`, as the flag library's own flag (so
// -help does not list it; -helpfull does). Call once per set, before it is
// parsed; a second call is refused as a flag declared twice.
void EnableFlagFiles(FlagSet& set = CommandLine());

}  // namespace orchard::base::flag
