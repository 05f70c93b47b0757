#include "orchard/platform/errors/errors.h"

#include <fmt/format.h>

#include <cstring>

namespace orchard::platform::errors {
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

const std::string& Error::Message() const {
  static const std::string* const kEmpty = new std::string();
  return rep_ ? rep_->message : *kEmpty;
}

int Error::Errno() const { return rep_ ? rep_->err : 0; }

Error New(std::string message) {
  return Error(std::make_shared<const Error::Rep>(Error::Rep{std::move(message), 0}));
}

std::string SystemReason(int err) {
  char buffer[256] = {};
  return FromStrerrorR(strerror_r(err, buffer, sizeof buffer), buffer);
}

Error SystemError(std::string_view op, std::string_view subject, int err) {
  return Error(std::make_shared<const Error::Rep>(
      Error::Rep{fmt::format("{} {}: {}", op, subject, SystemReason(err)), err}));
}

}  // namespace orchard::platform::errors
