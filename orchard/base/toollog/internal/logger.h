// Steps of the launch logger and the program's state, for its own files and
// tests only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "orchard/base/toollog/settings.h"
#include "orchard/base/toollog/state.h"
#include "orchard/base/toollog/toollog.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/platform/net/unix.h"

namespace orchard::base::toollog::internal {

// The system log line of a record: "<PRIORITY>PROGRAM[PID]: ToolLogProto
// sluice_tag=magpie_initgrove " and the record's text without arguments; no
// line end. PRIORITY, PID and PROGRAM (the first of settings.args(), empty
// when there is none) come from `settings`.
std::string SyslogMessage(const Log& t, const Settings& settings);

// Whether a launch of `binary_label` should go to the system log now, by the
// marker file under the marker directory in `dir`, for the user and at the
// time that `settings` give. Creates the marker directory (mode 0700) when
// it is missing. Returns the marker file's path for yes, nothing for no: no
// when the marker directory cannot be made, is not a directory, is a
// symbolic link, is not owned by the user or has permission bits other than
// 0700, and when the marker was modified less than 24 hours ago.
std::optional<std::string> ShouldLog(const std::string& binary_label, const std::string& dir,
                                     const Settings& settings);

// The first system log connection that settings.dial makes: datagram, then
// stream, then sequenced-packet, each on every endpoint in order. Nothing
// when all attempts fail.
std::optional<platform::net::UnixConn> OpenSyslog(const Settings& settings);

// Sends the record's text with its arguments to the relay, in one write with
// the write deadline. Refuses a relay whose listening process runs as a user
// other than root or settings.uid(), since the text carries every argument
// of the command line. Returns the connection's, the write's or the
// refusal's error, "wrote only N out of M" for a short write, or none.
platform::errors::Error LogWithKiln(const Log& entry, const Settings& settings);

// The marker directory's name under the marker base: initgrove_syslog_dir.UID.
std::string MarkerDirName(unsigned uid);

// The marker file's name for a build target: every "/", then every ".",
// replaced by "_".
std::string MarkerFileName(const std::string& binary_label);

// `dir` and `name` joined with a "/" and cleaned lexically: repeated
// separators, "." parts and empty parts vanish, ".." removes the part before
// it.
std::string JoinPath(const std::string& dir, const std::string& name);

// Creates the marker file (write only, mode 0600) or empties one that is
// there, sets its modification time to now, and closes it; failures are
// ignored. Never follows a symbolic link at `path`, and changes nothing
// unless what it opened is a regular file owned by `uid` (the real user,
// whose marker directory holds it).
void WriteMarker(const std::string& path, unsigned uid);

// The program's state: what InitPackage made, which Start(Settings) starts
// the logger with and SyslogOnStartDone reads. The same for the whole
// process; nothing replaces it. A test makes a state of its own that reads
// the same flag. REQUIRES: InitPackage was called (else panics).
const std::shared_ptr<State>& ProgramState();

}  // namespace orchard::base::toollog::internal
