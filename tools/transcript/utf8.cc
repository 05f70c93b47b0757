/*
 * Steps through the bytes one decoded sequence at a time: a size of 0 anywhere means invalid, and
 * empty input counts as valid.
 */
#include "tools/transcript/utf8.h"

#include "orchard/platform/strconv/utf8.h"

namespace tools::transcript {

std::size_t Utf8SequenceSize(std::string_view s) {
  return orchard::platform::strconv::DecodeRune(s).size;
}

bool IsUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t size = Utf8SequenceSize(bytes);
    if (size == 0) return false;
    bytes.remove_prefix(size);
  }
  return true;
}

}  // namespace tools::transcript
