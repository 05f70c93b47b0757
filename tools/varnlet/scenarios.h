// The output scenarios: fixed patterns of output that a consumer of
// structured output has to cope with.
//
// These are the ten scenarios of -a that the tool was made for (the first
// ten of the catalog, catalog.h); the hazards beside them are in hazards.h.
//
// Each operation takes the writer of the run and the scenario number n and
// writes its messages, one line each, through the writer to its standard
// output or standard error (writer.h; Out() and Err()). A failed
// write is ignored: the scenario goes on with its next message. A stream
// that is gone for good (its reader went away, or the descriptor is not
// open) gets no more messages, and a long scenario ends once every stream it
// writes to is gone. Call on the main thread only.
#pragma once

#include <cstdint>

#include "tools/varnlet/writer.h"

namespace tools::varnlet {

// Standard output: the body "An output message: <n>.".
void WriteSimpleOutput(MessageWriter& w, std::int64_t n);

// Standard output: the body "A status message." with one resource, name
// "Resource1", description "New Resource", int_data n (left out when 0).
void WriteSimpleResource(MessageWriter& w, std::int64_t n);

// Standard error: the body "A status message: <n>.".
void WriteStatusToStderr(MessageWriter& w, std::int64_t n);

// Standard error: WriteStatusToStderr(w, n), then the raw line
// "Raw Status Message." which is not JSON.
void WriteMixedOutput(MessageWriter& w, std::int64_t n);

// Standard output: the body "An output message: <n>." with the resource of
// WriteSimpleResource and the error details of ExitWithError, in one message.
void WriteUnparseableOutput(MessageWriter& w, std::int64_t n);

// Standard error: a message with no body and the error details error
// "Error", context "Exiting with error <n>."; then ends the process with
// exit status 1, whether or not the write succeeded. Does not return.
[[noreturn]] void ExitWithError(MessageWriter& w, std::int64_t n);

// Standard error: the body "A status message.", then the message of
// ExitWithError(w, n); then ends the process with exit status 1. Does not
// return.
[[noreturn]] void ExitWithWarningAndError(MessageWriter& w, std::int64_t n);

// WriteSimpleOutput(w, i) for i = 0, 1, ... while i < n; nothing for n <= 0.
void WriteLongOutput(MessageWriter& w, std::int64_t n);

// For i = 0, 1, ... while i < n: WriteSimpleOutput(w, i), then
// WriteStatusToStderr(w, i) when i is even.
void WriteLongOutputWithStderr(MessageWriter& w, std::int64_t n);

// For i = 0, 1, ... while i < n: WriteSimpleOutput(w, i); when i is divisible by
// 3 a message on standard output with the body "A resource message: <i>."
// and the three resources Resource<i>, Resource<i+1> and Resource<i+2>
// (description "New Resource", int_data the same number); then
// WriteStatusToStderr(w, i) when i is even.
void WriteLongOutputWithResources(MessageWriter& w, std::int64_t n);

}  // namespace tools::varnlet
