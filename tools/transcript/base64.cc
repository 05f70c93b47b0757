/*
 * Decodes base64 inside the caller's buffer, four digits at a time through a 24-bit group,
 * refusing malformed or non-canonical text; on refusal `*size` keeps its old value though earlier
 * groups may already be overwritten.
 */
#include "tools/transcript/base64.h"

#include <cstdint>
#include <string_view>

namespace tools::transcript {
namespace {

// The value of a base64 digit, or -1.
int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

bool DecodeBase64InPlace(char* p, std::size_t* size) {
  const std::string_view text(p, *size);
  if (text.size() % 4 != 0) return false;
  std::size_t padding = 0;
  // A non-empty text has at least four characters here, so looking two back stays inside it.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  char* out = p;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::uint32_t group = 0;
    const bool last = i + 4 == text.size();
    // Only the last group may be short; an '=' anywhere else reaches Base64Digit and is refused.
    const std::size_t digits = last ? 4 - padding : 4;
    for (std::size_t j = 0; j < 4; ++j) {
      int d = 0;
      if (j < digits) {
        d = Base64Digit(text[i + j]);
        if (d < 0) return false;
      }
      group = (group << 6) | static_cast<std::uint32_t>(d);
    }
    // Only the canonical form: the bits that padding leaves over are zero
    // ("/w==", never "/x==").
    if ((digits == 2 && (group & 0xffff) != 0) || (digits == 3 && (group & 0xff) != 0)) {
      // For "/x==" the group is 0xff1000, whose low 16 bits are not zero.
      return false;
    }
    *out++ = static_cast<char>(group >> 16);
    if (digits > 2) *out++ = static_cast<char>((group >> 8) & 0xff);
    if (digits > 3) *out++ = static_cast<char>(group & 0xff);
  }
  *size = static_cast<std::size_t>(out - p);
  return true;
}


}  // namespace tools::transcript
