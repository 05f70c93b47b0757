#include "tools/testschema/testschema.h"

#include <array>

#include "platform/clock/rfc3339.h"
#include "tools/testschema/json.h"

namespace orchard::tools::testschema {
namespace {

// Writes the members of one JSON object: each Key call puts the comma that
// separates it from the previous member.
class Members {
 public:
  explicit Members(std::string& out) : out_(out) {}

  // `quoted_key` is the key in quotes followed by a colon, e.g. "\"name\":".
  std::string& Key(std::string_view quoted_key) {
    if (any_) out_.push_back(',');
    any_ = true;
    out_.append(quoted_key);
    return out_;
  }
  bool any() const { return any_; }

 private:
  std::string& out_;
  bool any_ = false;
};

void AppendResource(std::string& out, const FakeResource& r) {
  out.push_back('{');
  Members m(out);
  if (!r.Name.empty()) AppendJSONString(m.Key("\"name\":"), r.Name);
  if (!r.Description.empty()) AppendJSONString(m.Key("\"description\":"), r.Description);
  if (r.IntData != 0) AppendJSONInt(m.Key("\"int_data\":"), r.IntData);
  out.push_back('}');
}

void AppendErrorDetail(std::string& out, const ErrorDetail& e) {
  out.push_back('{');
  Members m(out);
  if (!e.Error.empty()) AppendJSONString(m.Key("\"error\":"), e.Error);
  if (!e.Context.empty()) AppendJSONString(m.Key("\"context\":"), e.Context);
  out.push_back('}');
}

}  // namespace

bool SafeDate::AppendUnshadowedMembers(std::string& out) const {
  Members m(out);
  if (!message_.Version.empty()) AppendJSONString(m.Key("\"version\":"), message_.Version);
  if (!message_.Body.empty()) AppendJSONString(m.Key("\"body\":"), message_.Body);
  if (!message_.ResourceBody.empty()) {
    std::string& list = m.Key("\"resource_body\":");
    list.push_back('[');
    for (std::size_t i = 0; i < message_.ResourceBody.size(); ++i) {
      if (i != 0) list.push_back(',');
      AppendResource(list, message_.ResourceBody[i]);
    }
    list.push_back(']');
  }
  if (message_.Error) AppendErrorDetail(m.Key("\"error_details\":"), *message_.Error);
  return m.any();
}

platform::errors::Error OutputMessage::MarshalJSON(std::string& out) const {
  std::array<char, platform::clock::kRFC3339MaxSize> buf;
  const std::string_view timestamp = platform::clock::FormatRFC3339(Timestamp, buf);

  // The encoding wrapper: the message viewed as a SafeDate first, then the
  // timestamp text, left out when empty (it never is).
  out.push_back('{');
  bool any = SafeDate(*this).AppendUnshadowedMembers(out);
  if (!timestamp.empty()) {
    if (any) out.push_back(',');
    out.append("\"timestamp\":");
    AppendJSONString(out, timestamp);
  }
  out.push_back('}');
  return {};
}

}  // namespace orchard::tools::testschema
