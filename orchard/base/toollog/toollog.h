// The launch logger: records each start of a program built on these
// libraries, so that its makers can tell programs still in use from obsolete
// ones (the flag -syslog_on_start says so, and turns it off). The start-up
// sequence (grove) runs Init, after the command line is parsed; the record
// goes to the local relay on corporate hosts and elsewhere to the system log
// at most once a day per user and build target. Everything it does is
// silent: nothing is printed and the exit status never changes, whatever
// fails. What it works with is passed in when it starts: its settings
// (settings.h) and its state (state.h). Init starts it with the program's
// (Settings::Defaults() and the state InitPackage made); a test starts it
// with its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orchard/base/toollog/settings.h"
#include "orchard/base/toollog/state.h"
#include "orchard/platform/sync/signal.h"

namespace orchard::base::toollog {

// One key and value of a launch record's meta data.
struct MetaDataEntry {
  std::string key;
  std::string value;
};

// The language tag: names the implementation language in every record and
// ends the logger name in the record's text.
inline constexpr const char* kLanguage = "cpp";

// The launch record.
struct Log {
  std::string host_name;                 // empty when the host name cannot be read
  std::string language;                  // kLanguage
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
// flag set and makes the program's state, which reads that flag and whose
// completion signal is SyslogOnStartDone. Idempotent: the program's state is
// made once and never replaced. Call on the main thread while packages
// initialise, after the flag library's own initialisation (the start-up
// package does this in the right order).
void InitPackage();

// The start-up function: Start(Settings::Defaults()).
void Init();

// Starts the program's logger: Start(settings, the program's state). Call
// once, on the main thread, after the command line was parsed.
// REQUIRES: InitPackage was called.
void Start(Settings settings);

// Starts a logger with `settings` and `state`. When *state->syslog_on_start
// is false, raises state->done and returns, touching no file or socket and
// calling no source of `settings`. Otherwise builds the record from
// `settings.args()` and starts a background task that runs SyslogOnStart
// with it, with its own copy of `settings` and with `state`, which the task
// keeps alive until it ends; does not wait for the task. When no task can
// be started, raises state->done and returns: the launch goes unrecorded
// and nothing is printed. Call on the main thread, after the command line
// was parsed, once per state. REQUIRES: `state` is not null.
void Start(Settings settings, std::shared_ptr<State> state);

// A new launch record for `args`: host name, current time and real user id
// from `settings`, then the build target, build time and changelist number
// from the build stamps, read in that order, with kLanguage and "MAC_OS".
// Call from any thread.
Log Entry(std::vector<std::string> args, const Settings& settings);

// The record's text: 'host_name: %q language: %q log_timestamp: %d uid: %d
// log_path: %q build_timestamp: %d version: %q logger: "syslog_LANG" os: %s'
// on one line, LANG being kLanguage whatever the record's language field
// holds; then, when `with_args`, a blank and the "argv: %q" pieces joined
// by blanks (so an empty list leaves a trailing blank); then
// ' meta_data < key: %q value: %q >' per meta data entry. No line end. Call
// from any thread.
std::string Message(const Log& t, bool with_args);

// The background work for one record, as `settings` say: on a corporate
// host, the relay; when the relay does not take the record, the system log
// at most once a day (as the marker file records), then the marker; finally
// raises state.done. In a privileged process (settings.privileged(); by
// default a set-user-id or set-group-id program) only the signal: no
// socket, no directory, no marker. Never reports a failure. Blocks its
// caller (each socket write for at most settings.write_timeout); Start runs
// it on a task of its own.
void SyslogOnStart(Log entry, const Settings& settings, State& state);

// The program's completion signal (that of the state InitPackage made),
// raised exactly once per process: by Start(Settings) when the flag is off
// or no task can be started, otherwise at the very end of the program's
// logger's SyslogOnStart. Never destroyed; safe from any thread.
// REQUIRES: InitPackage was called.
const platform::sync::Signal& SyslogOnStartDone();

}  // namespace orchard::base::toollog
