// Texts with a number in them: the "%d" of the scenarios' format texts.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "orchard/platform/strconv/decimal.h"

namespace tools::varnlet {

// Replaces `out` with `prefix`, `n` in decimal (a minus sign when negative)
// and `suffix`. Writes straight into `out`, which keeps its storage from
// one text to the next; inline, so that texts given as literals are copied
// as moves of known size.
inline void SetNumbered(std::string& out, std::string_view prefix, std::int64_t n,
                        std::string_view suffix) {
  namespace strconv = orchard::platform::strconv;
  out.resize(prefix.size() + strconv::DecimalSize(n) + suffix.size());
  char* p = out.data();
  // An empty text may have no bytes at all (a null data pointer), which
  // memcpy must not be given even for no bytes.
  if (!prefix.empty()) std::memcpy(p, prefix.data(), prefix.size());
  p = strconv::PutDecimal(p + prefix.size(), n);
  if (!suffix.empty()) std::memcpy(p, suffix.data(), suffix.size());
}

// `prefix`, `n` in decimal and `suffix`, as a new text.
inline std::string Numbered(std::string_view prefix, std::int64_t n, std::string_view suffix) {
  std::string text;
  SetNumbered(text, prefix, n, suffix);
  return text;
}

}  // namespace tools::varnlet
