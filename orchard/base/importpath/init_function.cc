// Recognising the names of package initialisation functions.
#include <utf8proc.h>

#include <cstddef>
#include <cstdint>

#include "orchard/base/importpath/internal/naming.h"
#include "orchard/platform/strconv/utf8.h"

namespace orchard::base::importpath::internal {
namespace {

constexpr std::string_view kInit = ".init";
constexpr std::int32_t kMiddleDot = 0x00B7;
constexpr std::int32_t kLatin1Max = 0x00FF;
constexpr std::int32_t kInvalid = -1;

// Decodes the first character of `text`, which must not be empty. Returns
// its code and length in bytes; an invalid sequence gives kInvalid and 1.
std::int32_t DecodeFirst(std::string_view text, std::size_t& length) {
  const platform::strconv::DecodedRune rune = platform::strconv::DecodeRune(text);
  if (rune.size == 0) {
    length = 1;
    return kInvalid;
  }
  length = rune.size;
  return static_cast<std::int32_t>(rune.code);
}

// 0-9 in the Latin-1 range; beyond it, any character of category Nd.
bool IsDecimalDigit(std::int32_t code) {
  if (code < 0) return false;
  if (code <= kLatin1Max) return code >= '0' && code <= '9';
  return utf8proc_category(code) == UTF8PROC_CATEGORY_ND;
}

}  // namespace

bool IsInitFunction(std::string_view fn, std::size_t ini) {
  std::size_t start = ini + kInit.size();
  std::string_view rest = start <= fn.size() ? fn.substr(start) : std::string_view();
  if (rest.empty() || rest == ".ializers") return true;
  std::size_t length = 0;
  std::int32_t first = DecodeFirst(rest, length);
  if (first != '.' && first != kMiddleDot) return false;
  for (rest.remove_prefix(length); !rest.empty(); rest.remove_prefix(length)) {
    if (!IsDecimalDigit(DecodeFirst(rest, length))) return false;
  }
  return true;
}

}  // namespace orchard::base::importpath::internal
