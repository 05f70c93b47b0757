// Fuzz target: the XML text escaper. Its output must be well-formed XML
// character data (no raw <, & or >, only the entity forms the escaper
// writes, only characters XML allows, valid UTF-8), must unescape to the
// input with invalid bytes and characters replaced by U+FFFD, and must equal
// an escaper written here from the escaping rules.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "fuzz/utf8.h"
#include "orchard/platform/xml/xml.h"

namespace orchard::fuzz {
namespace {

// The entity forms of the escaper and the character each stands for.
struct Entity {
  std::string_view text;
  char replaced;
};
constexpr Entity kEntities[] = {
    {"&amp;", '&'},  {"&lt;", '<'},   {"&gt;", '>'},   {"&#34;", '"'},
    {"&#39;", '\''}, {"&#x9;", '\t'}, {"&#xA;", '\n'}, {"&#xD;", '\r'},
};

// The characters XML 1.0 allows.
bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

std::string ReferenceEscape(std::string_view s) {
  std::string out;
  while (!s.empty()) {
    const Rune r = DecodeRune(s);
    const std::string_view raw = s.substr(0, r.size);
    s.remove_prefix(r.size);
    bool done = false;
    for (const Entity& e : kEntities) {
      if (r.valid && r.code == static_cast<char32_t>(e.replaced)) {
        out += e.text;
        done = true;
      }
    }
    if (done) continue;
    if (!r.valid || !IsXmlChar(r.code)) {
      AppendUtf8(out, kReplacement);
    } else {
      out += raw;
    }
  }
  return out;
}

// Unescapes character data that may hold only the escaper's entity forms;
// nothing when it holds a raw <, > or an ampersand that starts none of
// them, a character XML does not allow, or invalid UTF-8.
std::optional<std::string> Unescape(std::string_view data) {
  std::string out;
  while (!data.empty()) {
    const Rune r = DecodeRune(data);
    if (!r.valid || !IsXmlChar(r.code) || r.code == '<' || r.code == '>') return std::nullopt;
    if (r.code != '&') {
      out += data.substr(0, r.size);
      data.remove_prefix(r.size);
      continue;
    }
    bool known = false;
    for (const Entity& e : kEntities) {
      if (data.starts_with(e.text)) {
        out += e.replaced;
        data.remove_prefix(e.text.size());
        known = true;
        break;
      }
    }
    if (!known) return std::nullopt;
  }
  return out;
}

// The input as the escaper should see it: invalid bytes and characters
// that XML does not allow become U+FFFD.
std::string Expected(std::string_view s) {
  std::string out;
  while (!s.empty()) {
    const Rune r = DecodeRune(s);
    AppendUtf8(out, r.valid && IsXmlChar(r.code) ? r.code : kReplacement);
    s.remove_prefix(r.size);
  }
  return out;
}

}  // namespace
}  // namespace orchard::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orchard::fuzz;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string shown = Shown(input);

  // The escaper appends: what was in the buffer before stays.
  const std::string_view k_before = "<a>";
  std::string out(k_before);
  orchard::platform::xml::AppendEscapedText(out, input);
  FUZZ_CHECK(out.starts_with(k_before), shown + ": the text before was changed");
  const std::string_view escaped = std::string_view(out).substr(k_before.size());

  const std::optional<std::string> unescaped = Unescape(escaped);
  FUZZ_CHECK(unescaped.has_value(), shown + " escaped as no well-formed text: " + Shown(escaped));
  const std::string want = Expected(input);
  FUZZ_CHECK(*unescaped == want, shown + " unescapes as " + Shown(*unescaped));

  const std::string reference = ReferenceEscape(input);
  FUZZ_CHECK(escaped == reference,
             shown + " escaped as " + Shown(escaped) + ", want " + Shown(reference));
  return 0;
}
