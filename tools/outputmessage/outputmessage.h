// The records of one line of structured output and their JSON encoding.
//
// Every message line of varnlet's scenarios holds the text that PutJSON
// writes for one OutputMessage, and so does every line that a hazard
// scenario bends before it bends it. Not every JSON line is a message:
// LIST_SCENARIOS' lines, and a transcript's steps, have shapes of their
// own, built with the JSON strings of json.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orchard/platform/clock/clock.h"

namespace tools::outputmessage {

// A made-up resource that a message can carry.
struct FakeResource {
  std::string name;           // "name", left out when empty
  std::string description;    // "description", left out when empty
  std::int64_t int_data = 0;  // "int_data", left out when zero
};

// What went wrong, as a message reports it.
struct ErrorDetail {
  std::string error;    // "error", left out when empty
  std::string context;  // "context", left out when empty
};

// One line of structured output. A plain value: built, written once, dropped.
struct OutputMessage {
  std::string version;                       // "version", left out when empty
  orchard::platform::clock::Time timestamp;  // "timestamp", always written
  std::string body;                          // "body", left out when empty
  std::vector<FakeResource> resource_body;   // "resource_body", left out when empty
  std::optional<ErrorDetail> error;          // "error_details", left out when absent

  // The most bytes PutJSON can write for this message, from the sizes of
  // its texts alone (each counted as if every byte were escaped). Cheap.
  std::size_t MaxJSONSize() const;

  // Room for PutJSON measured from the texts themselves (JSONStringRoom):
  // at most MaxJSONSize(), and for texts with nothing to escape a few
  // hundred bytes more than PutJSON writes. Costs one scan of every text;
  // for a message whose worst case would be too large to allocate.
  std::size_t JSONRoom() const;

  // The message's encoding, the one every line of output goes through:
  // writes one line of compact JSON (no line feed) at `p` and returns the
  // end of what it wrote. Members come in the order "version", "body",
  // "resource_body", "error_details", "timestamp", each present only when
  // its field allows; the timestamp is RFC 3339 text with whole seconds in
  // the zone the instant carries (see orchard/platform/clock/rfc3339.h) and
  // is always written. Never fails: these records hold only texts,
  // integers, lists and records, all of which encode. REQUIRES: `p` has
  // room for MaxJSONSize() or JSONRoom() bytes. Thread-compatible.
  char* PutJSON(char* p) const;
};

}  // namespace tools::outputmessage
