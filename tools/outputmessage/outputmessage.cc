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

// Room for the members that SafeDate::PutUnshadowedMembers writes.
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

// Runs `put` over room for `room` bytes at the end of `out`, then trims
// `out` to what it wrote. The room is measured for the worst case, so the
// text is written in place without checking its size byte by byte.
template <typename Put>
void AppendInPlace(std::string& out, std::size_t room, Put put) {
  const std::size_t start = out.size();
  out.resize(start + room);
  char* p = out.data() + start;
  put(p);
  out.resize(static_cast<std::size_t>(p - out.data()));
}

}  // namespace

std::size_t SafeDate::UnshadowedRoom() const { return MembersRoom<Measure::kWorstCase>(message_); }

bool SafeDate::PutUnshadowedMembers(char*& p) const {
  Members m(p);
  if (!message_.version.empty()) PutString(m.Key("\"version\":"), message_.version);
  if (!message_.body.empty()) PutString(m.Key("\"body\":"), message_.body);
  if (!message_.resource_body.empty()) {
    char*& list = m.Key("\"resource_body\":");
    *list++ = '[';
    for (std::size_t i = 0; i < message_.resource_body.size(); ++i) {
      if (i != 0) *list++ = ',';
      PutResource(list, message_.resource_body[i]);
    }
    *list++ = ']';
  }
  if (message_.error) PutErrorDetail(m.Key("\"error_details\":"), *message_.error);
  return m.Any();
}

bool SafeDate::AppendUnshadowedMembers(std::string& out) const {
  bool any = false;
  AppendInPlace(out, UnshadowedRoom(), [&](char*& p) { any = PutUnshadowedMembers(p); });
  return any;
}

std::size_t OutputMessage::MaxJSONSize() const {
  return MembersRoom<Measure::kWorstCase>(*this) + kMemberRoom + platform::clock::kRFC3339MaxSize;
}

std::size_t OutputMessage::JSONRoom() const {
  return MembersRoom<Measure::kScanned>(*this) + kMemberRoom + platform::clock::kRFC3339MaxSize;
}

char* OutputMessage::PutJSON(char* p) const {
  // The encoding wrapper: the message viewed as a SafeDate first, then the
  // timestamp text, left out when empty (it never is).
  *p++ = '{';
  const bool any = SafeDate(*this).PutUnshadowedMembers(p);
  static constexpr char kKey[] = ",\"timestamp\":\"";
  char* const key = p;
  p += any ? sizeof kKey - 1 : sizeof kKey - 2;
  // The text goes straight after its key; it holds only digits and "-T:+Z",
  // none of which is escaped, so it goes in as it is.
  const std::string_view stamp = platform::clock::FormatRFC3339(
      timestamp,
      std::span<char, platform::clock::kRFC3339MaxSize>(p, platform::clock::kRFC3339MaxSize));
  if (stamp.empty()) {
    p = key;
  } else {
    std::memcpy(key, any ? kKey : kKey + 1, any ? sizeof kKey - 1 : sizeof kKey - 2);
    p += stamp.size();
    *p++ = '"';
  }
  *p++ = '}';
  return p;
}

void OutputMessage::MarshalJSON(std::string& out) const {
  AppendInPlace(out, MaxJSONSize(), [&](char*& p) { p = PutJSON(p); });
}

}  // namespace tools::outputmessage
