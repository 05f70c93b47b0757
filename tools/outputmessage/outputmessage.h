// The records of one line of structured output and their JSON encoding.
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

  // The message's own encoding: appends one line of compact JSON (no line
  // feed) to `out`, members in the order "version", "body",
  // "resource_body", "error_details", "timestamp", each present only when
  // its field allows, the timestamp as RFC 3339 text with whole seconds in
  // the zone the instant carries (see orchard/platform/clock/rfc3339.h).
  // Never fails: these records hold only texts, integers, lists and
  // records, all of which encode. `out` is not cleared first, so one buffer
  // can be reused across messages. Thread-compatible.
  void MarshalJSON(std::string& out) const;

  // The most bytes PutJSON can write for this message, from the sizes of
  // its texts alone (each counted as if every byte were escaped). Cheap.
  std::size_t MaxJSONSize() const;

  // Room for PutJSON measured from the texts themselves (JSONStringRoom):
  // at most MaxJSONSize(), and for texts with nothing to escape a few
  // hundred bytes more than PutJSON writes. Costs one scan of every text;
  // for a message whose worst case would be too large to allocate.
  std::size_t JSONRoom() const;

  // Writes what MarshalJSON appends at `p` and returns the end of what it
  // wrote, for callers that keep a buffer of their own. REQUIRES: `p` has
  // room for MaxJSONSize() or JSONRoom() bytes.
  char* PutJSON(char* p) const;
};

// A view of an OutputMessage encoded by the plain record rules: the same
// fields, keys and omission rules, without the message's own encoding. It
// exists so that MarshalJSON can write the message's fields without calling
// itself again. Holds a reference; the message must outlive the view.
class SafeDate {
 public:
  explicit SafeDate(const OutputMessage& message) : message_(message) {}

  // Appends the view's members other than "timestamp", comma-separated and
  // without braces, to `out`, in declaration order, each present only when
  // its omission rule allows; returns whether it wrote any. In the message's
  // encoding the enclosing record writes a "timestamp" text of its own, which
  // is shallower and so wins over the view's point-in-time member: that
  // member is never written, and its plain encoding is not offered.
  bool AppendUnshadowedMembers(std::string& out) const;

  // The most bytes PutUnshadowedMembers can write for this message.
  std::size_t UnshadowedRoom() const;

  // Writes what AppendUnshadowedMembers appends at `p`, advances `p` past it
  // and returns whether it wrote any member. REQUIRES: `p` has room for
  // UnshadowedRoom() bytes.
  bool PutUnshadowedMembers(char*& p) const;

 private:
  const OutputMessage& message_;
};

}  // namespace tools::outputmessage
