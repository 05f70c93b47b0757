// Writing transcripts: the text of each step, as the parser of
// transcript.h reads it back.
//
// varnlet-record writes what a program wrote with these, so that REPLAY
// plays it back byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tools::transcript {

// Each appends one step line, with its line feed, to `out`. Safe from any
// thread for a text of the caller's own.
//
// A write of `bytes` to standard output (`fd` 1) or standard error (2):
// "out"/"err" with a JSON string when the bytes are valid UTF-8 and their
// JSON string is no longer than their base64, otherwise
// "out_base64"/"err_base64" with their standard base64. So a line holds at
// most 4/3 of `bytes` and 25 bytes more, whatever the bytes: NUL, control
// bytes and <, > and & cost six bytes each as JSON escapes.
void AppendWrite(std::string& out, int fd, std::string_view bytes);
// A pause of `ms` milliseconds (REQUIRES: 0 <= ms <= kMaxSleepMs).
void AppendSleep(std::string& out, std::int64_t ms);
// The stream `fd` (1 or 2) closed.
void AppendClose(std::string& out, int fd);
// The end with exit status `status` (REQUIRES: 0 to 255).
void AppendExit(std::string& out, int status);
// The end by signal `signal` (REQUIRES: EndsTheProcess(signal)).
void AppendSignal(std::string& out, int signal);
// After an end: standard output and standard error stay open `ms`
// milliseconds more (REQUIRES: 0 <= ms <= kMaxSleepMs).
void AppendHold(std::string& out, std::int64_t ms);

}  // namespace tools::transcript
