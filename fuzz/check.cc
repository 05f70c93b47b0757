/*
 * Turns raw bytes into failure reports and fuzz inputs into texts, working bytewise with no regard
 * to encoding.
 */
#include "fuzz/check.h"

#include <cstdlib>
#include <string>

#include "orchard/platform/io/io.h"

namespace orchard::fuzz {

void Fail(std::string_view what, std::string_view details) {
  std::string text = "property failed: ";
  text += what;
  text += '\n';
  text += details;
  text += '\n';
  (void)platform::io::Stderr().Write(text);
  std::abort();
}

std::string Shown(std::string_view bytes) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char c : bytes) {
    // Without the cast, a signed char such as 0xff would index kHex negatively.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7f && c != '"' && c != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xfU];
    }
  }
  out += '"';
  return out;
}

std::vector<std::string> SplitAtNul(std::string_view data) {
  std::vector<std::string> pieces;
  for (;;) {
    std::size_t nul = data.find('\0');
    // On the last piece nul is npos, so substr takes the whole rest: "a\0" gives "a", then "".
    pieces.emplace_back(data.substr(0, nul));
    if (nul == std::string_view::npos) return pieces;
    data.remove_prefix(nul + 1);
  }
}

}  // namespace orchard::fuzz
