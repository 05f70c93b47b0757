#include "tools/outputmessage/outputmessage.h"

#include <cstring>
#include <span>
#include <string_view>

#include "orchard/platform/clock/rfc3339.h"
#include "tools/outputmessage/json.h"

namespace tools::outputmessage {
namespace {

namespace platform = orchard::platform;

// Room for what surrounds one member: its key (the longest,
// "\"resource_body\":", has 16 bytes), the comma before it and the brackets
// of its value.
constexpr std::size_t kMemberRoom = 24;

// How a text's room is measured: at its worst case from its size alone, or
// from its bytes by one scan.
enum class Measure { kWorstCase, kScanned };

template <Measure M>
std::size_t TextRoom(const std::string& text) {
  if constexpr (M == Measure::kScanned) return kMemberRoom + JSONStringRoom(text);
  return kMemberRoom + MaxJSONStringSize(text.size());
}

// Writes the members of one JSON object into a buffer that has room for
// them: each Key call puts the comma that separates it from the previous
// member.
class Members {
 public:
  explicit Members(char*& p) : p_(p) {}

  // `quoted_key` is the key in quotes followed by a colon, e.g. "\"name\":".
  template <std::size_t N>
  char*& Key(const char (&quoted_key)[N]) {
    if (any_) *p_++ = ',';
    any_ = true;
    std::memcpy(p_, quoted_key, N - 1);
    p_ += N - 1;
    return p_;
  }
  bool Any() const { return any_; }

 private:
  char*& p_;
  bool any_ = false;
};

void PutString(char*& p, const std::string& s) { p = PutJSONString(p, s); }

template <Measure M>
std::size_t ResourceRoom(const FakeResource& r) {
  return kMemberRoom + TextRoom<M>(r.name) + TextRoom<M>(r.description) + kMemberRoom +
         kMaxJSONIntSize;
}

void PutResource(char*& p, const FakeResource& r) {
  *p++ = '{';
  Members m(p);
  if (!r.name.empty()) PutString(m.Key("\"name\":"), r.name);
  if (!r.description.empty()) PutString(m.Key("\"description\":"), r.description);
  if (r.int_data != 0) {
    char*& q = m.Key("\"int_data\":");
    q = PutJSONInt(q, r.int_data);
  }
  *p++ = '}';
}

template <Measure M>
std::size_t ErrorDetailRoom(const ErrorDetail& e) {
  return kMemberRoom + TextRoom<M>(e.error) + TextRoom<M>(e.context);
}

// Room for the members that PutMembers writes.
template <Measure M>
std::size_t MembersRoom(const OutputMessage& message) {
  std::size_t room = TextRoom<M>(message.version) + TextRoom<M>(message.body) + kMemberRoom;
  for (const FakeResource& r : message.resource_body) room += ResourceRoom<M>(r);
  if (message.error) room += ErrorDetailRoom<M>(*message.error);
  return room;
}

void PutErrorDetail(char*& p, const ErrorDetail& e) {
  *p++ = '{';
  Members m(p);
  if (!e.error.empty()) PutString(m.Key("\"error\":"), e.error);
  if (!e.context.empty()) PutString(m.Key("\"context\":"), e.context);
  *p++ = '}';
}

// Writes the message's members other than "timestamp", comma-separated
// and without braces, in declaration order, each present only when its
// omission rule allows; returns whether it wrote any.
bool PutMembers(char*& p, const OutputMessage& message) {
  Members m(p);
  if (!message.version.empty()) PutString(m.Key("\"version\":"), message.version);
  if (!message.body.empty()) PutString(m.Key("\"body\":"), message.body);
  if (!message.resource_body.empty()) {
    char*& list = m.Key("\"resource_body\":");
    *list++ = '[';
    for (std::size_t i = 0; i < message.resource_body.size(); ++i) {
      if (i != 0) *list++ = ',';
      PutResource(list, message.resource_body[i]);
    }
    *list++ = ']';
  }
  if (message.error) PutErrorDetail(m.Key("\"error_details\":"), *message.error);
  return m.Any();
}

}  // namespace

std::size_t OutputMessage::MaxJSONSize() const {
  return MembersRoom<Measure::kWorstCase>(*this) + kMemberRoom + platform::clock::kRFC3339MaxSize;
}

std::size_t OutputMessage::JSONRoom() const {
  return MembersRoom<Measure::kScanned>(*this) + kMemberRoom + platform::clock::kRFC3339MaxSize;
}

char* OutputMessage::PutJSON(char* p) const {
  *p++ = '{';
  if (PutMembers(p, *this)) *p++ = ',';
  static constexpr char kKey[] = "\"timestamp\":\"";
  std::memcpy(p, kKey, sizeof kKey - 1);
  p += sizeof kKey - 1;
  // The text holds only digits and "-T:+Z", none of which is escaped, so it
  // is formatted straight into place.
  p += platform::clock::FormatRFC3339(
           timestamp,
           std::span<char, platform::clock::kRFC3339MaxSize>(p, platform::clock::kRFC3339MaxSize))
           .size();
  *p++ = '"';
  *p++ = '}';
  return p;
}

}  // namespace tools::outputmessage
