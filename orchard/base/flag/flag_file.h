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
//   - a UTF-8 byte-order mark at its start is skipped;
//   - each line is one argument, with blanks (spaces, tabs, carriage
//     returns, vertical tabs, form feeds) at its two ends taken off; nothing
//     else is interpreted: no quotes, no escapes, and "-name=a b" is one
//     argument;
//   - blank lines are skipped, and so are lines whose first non-blank
//     character is "#"; a "#" later in a line is part of the argument.
// The file's arguments are then parsed where -flagfile stood, exactly as
// command-line arguments are, and end with the file: a flag that takes a
// value takes it from the next line ("-flagfile" with PATH on the next
// line reads PATH), never from after the file. So a -flagfile line reads
// that file in its place, a relative PATH taken from the including file's
// folder; a line "--" that is not a value ends the flags, as on the
// command line, and no later line is expanded; a line that is not a flag
// ends the flags there; undefok tolerates names in the file; later
// arguments override earlier ones. A flag name with a blank in it ("-root
// = x"; also a carriage return or a Unicode space such as U+00A0) is
// refused.
//
// Refused, under one budget for the whole parse, whichever way a file is
// reached (the command line, another file, the environment through
// -fromenv): a file that is being read (a loop, also through another
// spelling, a link or the environment), more than kMaxFlagFileDepth files
// deep, a file that is not a regular file (a folder, a pipe, a device), a
// file larger than kMaxFlagFileBytes, more than kMaxFlagFileTotalBytes
// read, more than kMaxFlagFileArgs arguments read or more than
// kMaxFlagFileOpens files opened. In a privileged start (set-user-id,
// set-group-id, raised file capabilities) no file is opened: the flag is
// refused, as files the invoking user names would be read with rights
// that user lacks.
//
// An error (also a missing or unreadable file, named by its path) is the
// flag's own: "invalid value "PATH" for flag -flagfile: REASON", handled as
// the set handles a bad argument. An error about an argument that a file
// holds starts with "PATH:LINE: ", PATH being the file as opened; so does
// an undefined flag in a file ("u.flags:3: flags provided but not defined:
// -nosuch"), each place's undefined names in a message of their own,
// joined with "; ". A path
// or a name that holds a control character or an invisible blank, or
// starts or ends with a space, is shown in quotes with escapes ("%q", as
// "no\nsuch"), in these messages and in the parser's.
#pragma once

#include <cstddef>

#include "orchard/base/flag/flag.h"

namespace orchard::base::flag {

// Limits of what the flag files of one parse read (see above): files
// nested, bytes of one file, bytes of all, arguments of all, files opened.
inline constexpr std::size_t kMaxFlagFileDepth = 32;
inline constexpr std::size_t kMaxFlagFileBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxFlagFileTotalBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaxFlagFileArgs = std::size_t{1} << 16;
inline constexpr std::size_t kMaxFlagFileOpens = 1024;

// Declares the flag -flagfile into `set`, as the flag library's own flag (so
// -help does not list it; -helpfull does). Call once per set, before it is
// parsed; a second call is refused as a flag declared twice.
void EnableFlagFiles(FlagSet& set = CommandLine());

}  // namespace orchard::base::flag
