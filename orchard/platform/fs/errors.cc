#include <cstring>

#include "orchard/platform/fs/internal/internal.h"

namespace orchard::platform::fs::internal {
namespace {

// strerror_r comes in two shapes: the POSIX one returns a status and fills
// the buffer, the GNU one returns the text. Overloads take either.
[[maybe_unused]] std::string FromStrerrorR(int status, const char* buffer) {
  return status == 0 ? std::string(buffer) : std::string("unknown error");
}
[[maybe_unused]] std::string FromStrerrorR(const char* text, const char*) {
  return std::string(text);
}

}  // namespace

std::string Reason(int err) {
  char buffer[256] = {};
  return FromStrerrorR(strerror_r(err, buffer, sizeof buffer), buffer);
}

errors::Error PathError(std::string_view op, const std::string& path, int err) {
  return errors::Errorf("{} {}: {}", op, path, Reason(err));
}

}  // namespace orchard::platform::fs::internal
