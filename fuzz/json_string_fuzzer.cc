// Fuzz target: the JSON string encoder of the output messages. Its output is
// compared with an encoder written here from the encoding rules, and decoded
// by a strict JSON string decoder written here, which must give back the
// input with every byte that is not valid UTF-8 replaced by U+FFFD.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "fuzz/utf8.h"
#include "tools/outputmessage/json.h"

namespace orchard::fuzz {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// The encoding rules: quote and backslash escaped, \n \r \t, \u00xx for the
// other control bytes and for < > &, \u2028 and \u2029, \ufffd for each
// invalid byte, everything else as it is.
std::string ReferenceEncode(std::string_view s) {
  std::string out = "\"";
  while (!s.empty()) {
    const Rune r = DecodeRune(s);
    const std::string_view raw = s.substr(0, r.size);
    s.remove_prefix(r.size);
    if (!r.valid) {
      out += "\\ufffd";
    } else if (r.code == '"' || r.code == '\\') {
      out += '\\';
      out += static_cast<char>(r.code);
    } else if (r.code == '\n') {
      out += "\\n";
    } else if (r.code == '\r') {
      out += "\\r";
    } else if (r.code == '\t') {
      out += "\\t";
    } else if (r.code < 0x20 || r.code == '<' || r.code == '>' || r.code == '&') {
      out += "\\u00";
      out += kHex[r.code >> 4];
      out += kHex[r.code & 0xF];
    } else if (r.code == 0x2028) {
      out += "\\u2028";
    } else if (r.code == 0x2029) {
      out += "\\u2029";
    } else {
      out += raw;
    }
  }
  out += '"';
  return out;
}

// Reads the four hex digits at the front of `s`; nothing when they are not
// there.
std::optional<char32_t> ReadHex4(std::string_view& s) {
  if (s.size() < 4) return std::nullopt;
  char32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    int d = HexValue(s[static_cast<std::size_t>(i)]);
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<char32_t>(d);
  }
  s.remove_prefix(4);
  return value;
}

// Decodes one JSON string that must make up the whole of `json`, strictly:
// no raw control characters, only the escapes JSON defines, surrogate
// escapes only in pairs, valid UTF-8 throughout. Nothing when `json` is not
// such a string.
std::optional<std::string> DecodeJsonString(std::string_view json) {
  if (json.size() < 2 || json.front() != '"') return std::nullopt;
  json.remove_prefix(1);
  std::string out;
  while (!json.empty()) {
    const Rune r = DecodeRune(json);
    if (!r.valid || r.code < 0x20) return std::nullopt;
    if (r.code == '"') {
      json.remove_prefix(1);
      if (!json.empty()) return std::nullopt;  // text after the closing quote
      return out;
    }
    if (r.code != '\\') {
      out += json.substr(0, r.size);
      json.remove_prefix(r.size);
      continue;
    }
    json.remove_prefix(1);
    if (json.empty()) return std::nullopt;
    const char letter = json.front();
    json.remove_prefix(1);
    switch (letter) {
      case '"':
      case '\\':
      case '/':
        out += letter;
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        std::optional<char32_t> code = ReadHex4(json);
        if (!code) return std::nullopt;
        if (*code >= 0xDC00 && *code <= 0xDFFF) return std::nullopt;  // lone low half
        if (*code >= 0xD800 && *code <= 0xDBFF) {
          if (!json.starts_with("\\u")) return std::nullopt;
          json.remove_prefix(2);
          std::optional<char32_t> low = ReadHex4(json);
          if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
          *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
        }
        AppendUtf8(out, *code);
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return std::nullopt;  // no closing quote
}

}  // namespace
}  // namespace orchard::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orchard::fuzz;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string shown = Shown(input);

  // The encoder appends: what was in the buffer before stays.
  const std::string_view k_before = "{\"k\":";
  std::string out(k_before);
  tools::outputmessage::AppendJSONString(out, input);
  FUZZ_CHECK(out.starts_with(k_before), shown + ": the text before was changed");
  const std::string_view encoded = std::string_view(out).substr(k_before.size());

  FUZZ_CHECK(IsValidUtf8(encoded), shown + " encoded as invalid UTF-8 " + Shown(encoded));
  FUZZ_CHECK(encoded.find_first_of("\n<>&") == std::string_view::npos,
             shown + " encoded with a raw line feed, <, > or &: " + Shown(encoded));
  FUZZ_CHECK(encoded.find("\u2028") == std::string_view::npos &&
                 encoded.find("\u2029") == std::string_view::npos,
             shown + " encoded with a raw U+2028 or U+2029");

  const std::optional<std::string> decoded = DecodeJsonString(encoded);
  FUZZ_CHECK(decoded.has_value(), shown + " encoded as no valid JSON string: " + Shown(encoded));
  const std::string want = ReplaceInvalid(input);
  FUZZ_CHECK(*decoded == want, shown + " decodes back as " + Shown(*decoded));

  const std::string reference = ReferenceEncode(input);
  FUZZ_CHECK(encoded == reference,
             shown + " encoded as " + Shown(encoded) + ", want " + Shown(reference));
  return 0;
}
