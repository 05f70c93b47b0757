// The launch logger: records a start of the program, through the local relay
// on corporate hosts and elsewhere in the system log at most once a day per
// user and build target. Everything it does is silent: nothing is printed
// and the exit status never changes, whatever fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "orchard/base/toollog/settings.h"
#include "orchard/platform/sync/signal.h"

namespace orchard::base::toollog {

// One key and value of a launch record's meta data.
struct MetaDataEntry {
  std::string key;
  std::string value;
};

// The launch record.
struct Log {
  std::string host_name;                 // empty when the host name cannot be read
  std::string language;                  // the language tag
  std::vector<std::string> argv;         // the process arguments, program path first
  std::int64_t log_timestamp = 0;        // when the record was built, Unix seconds
  std::int32_t uid = 0;                  // the real user id
  std::string log_path;                  // the build target stamp
  std::int64_t build_timestamp = 0;      // the build time, Unix seconds
  std::string version;                   // the changelist number, in decimal
  std::string os;                        // always "MAC_OS"
  std::vector<MetaDataEntry> meta_data;  // empty in every record built here
};

// The usage text of the flag syslog_on_start.
inline constexpr const char* kSyslogOnStartUsage =
    "syslog() on program start-up.  We collect these logs to identify used (vs obsolete) "
    "binaries";

// The package's initialisation: declares the flag syslog_on_start (default
// true, or the default that the program's build chose, see
// syslog_default.h; import path "orchard/base/toollog") in the process-wide
// flag set and creates the completion signal. Idempotent. Call on the main
// thread while packages initialise, after the flag library's own
// initialisation (the start-up package does this in the right order).
void InitPackage();

// The start-up function. With syslog_on_start off, raises the completion
// signal and returns, touching no file or socket. Otherwise builds the
// record from a copy of the process arguments and starts a background task
// that runs SyslogOnStart with it; does not wait for the task. When no task
// can be started, raises the completion signal and returns: the launch goes
// unrecorded and nothing is printed. Call once, on
// the main thread, after the command line was parsed.
// REQUIRES: InitPackage was called.
void Init();

// A new launch record for `args`: host name, current time, real user id,
// build target, build time and changelist number, read in that order, with
// the language tag and "MAC_OS". Reads only the clock, the ids, the host name
// and the build stamps. Call from any thread.
Log Entry(std::vector<std::string> args);

// The record's text: 'host_name: %q language: %q log_timestamp: %d uid: %d
// log_path: %q build_timestamp: %d version: %q logger: "syslog_LANG" os: %s'
// on one line, then, when `with_args`, a blank and the "argv: %q" pieces
// joined by blanks (so an empty list leaves a trailing blank), then
// ' meta_data < key: %q value: %q >' per meta data entry. No line end. Call
// from any thread.
std::string Message(const Log& t, bool with_args);

// The background work for one record: on a corporate host, the relay; when
// the relay does not take the record, the system log at most once a day (as
// the marker file records), then the marker; finally the completion signal.
// In a privileged process (process::Privileged: a set-user-id or
// set-group-id program) only the signal: no socket, no directory, no
// marker. Never reports a failure. Blocks its caller (each socket write for at most
// Settings::write_timeout); Init runs it on a task of its own.
// REQUIRES: InitPackage was called.
void SyslogOnStart(Log entry);

// The completion signal, raised exactly once per process: by Init when the
// flag is off or no task can be started, otherwise at the very end of
// SyslogOnStart. Never destroyed; safe from any thread. REQUIRES: InitPackage was called.
const platform::sync::Signal& SyslogOnStartDone();

}  // namespace orchard::base::toollog
