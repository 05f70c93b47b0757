#include "tools/outputmessage/json.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "orchard/platform/strconv/decimal.h"
#include "orchard/platform/strconv/utf8.h"

namespace tools::outputmessage {
namespace {

namespace platform = orchard::platform;

// True for the ASCII bytes that are written as an escape.
constexpr std::array<bool, 128> kEscapedASCII = [] {
  std::array<bool, 128> table{};
  for (int b = 0; b < 0x20; ++b) table[static_cast<std::size_t>(b)] = true;
  for (char c : {'"', '\\', '<', '>', '&'}) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

// True for the bytes that end a run of bytes copied unchanged: the escaped
// ASCII bytes and every byte of 0x80 or above, whose sequence is checked.
constexpr std::array<bool, 256> kStopsRun = [] {
  std::array<bool, 256> table{};
  for (std::size_t b = 0; b < 256; ++b) table[b] = b >= 0x80 || kEscapedASCII[b];
  return table;
}();

// The end of the run of bytes copied unchanged that starts at s[i]: the
// first byte at or after i that kStopsRun marks, or s.size().
std::size_t EndOfRun(std::string_view s, std::size_t i) {
#if defined(__SSE2__)
  // Sixteen bytes at a time. As signed bytes, those of 0x80 and above are
  // negative, so one "less than 0x20" test finds them and the control bytes.
  const auto stops = [](const char* at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i stop = _mm_cmplt_epi8(v, _mm_set1_epi8(0x20));
    for (char c : {'"', '\\', '<', '>', '&'}) {
      stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(stop));
  };
  if (s.size() >= 16) {
    for (; s.size() - i >= 16; i += 16) {
      if (const unsigned mask = stops(s.data() + i)) {
        return i + static_cast<std::size_t>(__builtin_ctz(mask));
      }
    }
    // The last bytes, fewer than sixteen: the last sixteen of the text, of
    // which the first ones were already looked at.
    const std::size_t left = s.size() - i;
    if (left == 0) return i;
    const unsigned mask = stops(s.data() + s.size() - 16) >> (16 - left);
    return mask != 0 ? i + static_cast<std::size_t>(__builtin_ctz(mask)) : s.size();
  }
  if (s.size() >= 8) {
    // Eight to fifteen bytes: too few for a load of their own, so they go
    // into sixteen blanks (never a stop) as two eight-byte moves that
    // overlap, which read nothing outside the text.
    const std::size_t size = s.size();
    alignas(16) char word[16];
    std::memset(word, ' ', sizeof word);
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    std::memcpy(&head, s.data(), 8);
    std::memcpy(&tail, s.data() + size - 8, 8);
    std::memcpy(word, &head, 8);
    std::memcpy(word + size - 8, &tail, 8);
    const unsigned mask = stops(word) >> i;
    return mask != 0 ? i + static_cast<std::size_t>(__builtin_ctz(mask)) : size;
  }
#endif
  while (i < s.size() && !kStopsRun[static_cast<unsigned char>(s[i])]) ++i;
  return i;
}

constexpr char kHex[] = "0123456789abcdef";

char* PutTwo(char* p, char a, char b) {
  p[0] = a;
  p[1] = b;
  return p + 2;
}

char* PutASCIIEscape(char* p, unsigned char b) {
  switch (b) {
    case '"':
      return PutTwo(p, '\\', '"');
    case '\\':
      return PutTwo(p, '\\', '\\');
    case '\n':
      return PutTwo(p, '\\', 'n');
    case '\r':
      return PutTwo(p, '\\', 'r');
    case '\t':
      return PutTwo(p, '\\', 't');
    default: {
      const char escape[] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 0xf]};
      std::memcpy(p, escape, sizeof escape);
      return p + sizeof escape;
    }
  }
}

char* PutText(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

}  // namespace

std::size_t JSONStringRoom(std::string_view s) {
  // A byte that stops a run is written as at most six bytes: an escape, a
  // \ufffd, or one byte of a sequence (U+2028 and U+2029 take six for
  // their three).
  std::size_t room = s.size() + 2;
  for (std::size_t i = EndOfRun(s, 0); i < s.size(); i = EndOfRun(s, i + 1)) room += 5;
  return room;
}

char* PutJSONString(char* p, std::string_view s) {
  *p++ = '"';
  std::size_t i = EndOfRun(s, 0);
  if (i == s.size()) {
    // Nothing to escape, the usual case: one copy.
    p = PutText(p, s);
    *p++ = '"';
    return p;
  }
  std::size_t copied = 0;  // s[copied, i) is still to be copied unchanged
  const auto flush = [&] { p = PutText(p, s.substr(copied, i - copied)); };
  // Each step starts at a byte that stops a run: escape it or check its
  // sequence, then skip the plain run after it.
  for (; i < s.size(); i = EndOfRun(s, i)) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {  // an escaped ASCII byte
      flush();
      p = PutASCIIEscape(p, b);
      copied = ++i;
      continue;
    }
    const std::size_t length = platform::strconv::DecodeRune(s.substr(i)).size;
    if (length == 0) {
      flush();
      p = PutText(p, "\\ufffd");
      copied = ++i;
      continue;
    }
    // U+2028 and U+2029 (E2 80 A8, E2 80 A9) end lines in some readers.
    if (length == 3 && b == 0xE2 && s[i + 1] == '\x80' &&
        (s[i + 2] == '\xA8' || s[i + 2] == '\xA9')) {
      flush();
      p = PutText(p, s[i + 2] == '\xA8' ? "\\u2028" : "\\u2029");
      copied = i + 3;
    }
    i += length;
  }
  flush();
  *p++ = '"';
  return p;
}

void AppendJSONString(std::string& out, std::string_view s) {
  const std::size_t start = out.size();
  out.resize(start + MaxJSONStringSize(s.size()));
  char* const end = PutJSONString(out.data() + start, s);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

char* PutJSONInt(char* p, std::int64_t v) { return platform::strconv::PutDecimal(p, v); }

}  // namespace tools::outputmessage
