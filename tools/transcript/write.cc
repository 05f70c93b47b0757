/*
 * Builds transcript step lines by appending to the caller's string, so the calls must come in the
 * order of the steps. A write is first tried as a JSON string, then taken back and redone in
 * base64 if that string is the longer; bytes that are not UTF-8 go straight to base64. The other
 * steps set a number or a stream name into fixed JSON.
 */
#include "tools/transcript/write.h"

#include <cstddef>

#include "orchard/platform/strconv/utf8.h"
#include "tools/outputmessage/json.h"

namespace tools::transcript {
namespace {

constexpr char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs up to three bytes into a 24-bit group and emits four 6-bit digits, with '=' for those a
// short last group lacks. The single byte 0xff gives 0xff0000, so digits 63 and 48: "/w==".
void AppendBase64(std::string& out, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    // Without the cast to unsigned char, a signed char of 0x80 or more would widen with ones and
    // overwrite the byte before it.
    if (left > 1) group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (left > 2) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += kBase64Digits[(group >> 18) & 63];
    out += kBase64Digits[(group >> 12) & 63];
    out += left > 1 ? kBase64Digits[(group >> 6) & 63] : '=';
    out += left > 2 ? kBase64Digits[group & 63] : '=';
  }
}

// Whether `bytes` is valid UTF-8 throughout (as the strict decoder takes it).
bool IsUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t size = orchard::platform::strconv::DecodeRune(bytes).size;
    if (size == 0) return false;
    bytes.remove_prefix(size);
  }
  return true;
}

// The length of the base64 text of `size` bytes.
constexpr std::size_t Base64Size(std::size_t size) { return (size + 2) / 3 * 4; }

const char* StreamName(int fd) { return fd == 1 ? "\"stdout\"" : "\"stderr\""; }

}  // namespace

void AppendWrite(std::string& out, int fd, std::string_view bytes) {
  const std::size_t at = out.size();
  if (IsUtf8(bytes)) {
    out += fd == 1 ? "{\"out\":" : "{\"err\":";
    const std::size_t string_at = out.size();
    outputmessage::AppendJSONString(out, bytes);
    // The JSON string without its two quotes, against the base64 text.
    if (out.size() - string_at - 2 <= Base64Size(bytes.size())) {
      out += "}\n";
      return;
    }
    // Drops only this attempt and keeps the earlier steps in `out`. Three line feeds come here: 6
    // bytes escaped against 4.
    out.resize(at);
  }
  out += fd == 1 ? "{\"out_base64\":\"" : "{\"err_base64\":\"";
  AppendBase64(out, bytes);
  out += "\"}\n";
}

void AppendSleep(std::string& out, std::int64_t ms) {
  out += "{\"sleep_ms\":" + std::to_string(ms) + "}\n";
}

void AppendClose(std::string& out, int fd) {
  out += "{\"close\":";
  out += StreamName(fd);
  out += "}\n";
}

void AppendExit(std::string& out, int status) {
  out += "{\"exit\":" + std::to_string(status) + "}\n";
}

void AppendSignal(std::string& out, int signal) {
  out += "{\"signal\":" + std::to_string(signal) + "}\n";
}

void AppendHold(std::string& out, std::int64_t ms) {
  out += "{\"hold_ms\":" + std::to_string(ms) + "}\n";
}

}  // namespace tools::transcript
