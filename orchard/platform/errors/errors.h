// Error values: failure travels as a value that carries a message text.
#pragma once

#include <fmt/format.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace orchard::platform::errors {

// An error value, or none. A default-constructed Error is "no error".
// Copies share one identity: two Errors compare equal exactly when they are
// copies of the same error (or both are none), as a caller checking for a
// well-known error such as a help request needs. Cheap to copy; immutable.
class Error {
 public:
  Error() = default;

  // True when this holds an error.
  explicit operator bool() const { return rep_ != nullptr; }

  // The message text; empty for no error.
  const std::string& Message() const;

  friend bool operator==(const Error& a, const Error& b) { return a.rep_ == b.rep_; }

 private:
  friend Error New(std::string message);
  explicit Error(std::shared_ptr<const std::string> rep) : rep_(std::move(rep)) {}
  std::shared_ptr<const std::string> rep_;
};

// Returns a new error whose message is `message`; every call a new identity.
Error New(std::string message);

// Returns a new error whose message is `format` applied to `args` ({fmt} syntax).
template <typename... Args>
Error Errorf(fmt::format_string<Args...> format, Args&&... args) {
  return New(fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace orchard::platform::errors
