#include "tools/transcript/write.h"

#include <cstddef>

#include "tools/outputmessage/json.h"
#include "tools/transcript/utf8.h"

namespace tools::transcript {
namespace {

constexpr char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void AppendBase64(std::string& out, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (left > 1) group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (left > 2) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += kBase64Digits[(group >> 18) & 63];
    out += kBase64Digits[(group >> 12) & 63];
    out += left > 1 ? kBase64Digits[(group >> 6) & 63] : '=';
    out += left > 2 ? kBase64Digits[group & 63] : '=';
  }
}

const char* StreamName(int fd) { return fd == 1 ? "\"stdout\"" : "\"stderr\""; }

}  // namespace

void AppendWrite(std::string& out, int fd, std::string_view bytes) {
  const bool utf8 = IsUtf8(bytes);
  out += fd == 1 ? (utf8 ? "{\"out\":" : "{\"out_base64\":\"")
                 : (utf8 ? "{\"err\":" : "{\"err_base64\":\"");
  if (utf8) {
    outputmessage::AppendJSONString(out, bytes);
    out += "}\n";
  } else {
    AppendBase64(out, bytes);
    out += "\"}\n";
  }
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

}  // namespace tools::transcript
