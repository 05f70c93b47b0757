// Error values: failure travels as a value that carries a message text.
//
// An operation that can fail returns one, and its text is written for the
// user: whoever decides to report the failure writes that text as it is.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace orchard::platform::errors {

// An error value, or none. A default-constructed Error is "no error".
// Copies share one identity: two Errors compare equal exactly when they are
// copies of the same error (or both are none), as a caller checking for a
// well-known error such as a help request needs. Cheap to copy; immutable.
// A caller that drops one on purpose says so with `(void)`.
class [[nodiscard]] Error {
 public:
  Error() = default;

  // True when this holds an error.
  explicit operator bool() const { return rep_ != nullptr; }

  // The message text; empty for no error.
  const std::string& Message() const;

  // The errno value of the failed system call this error reports, or 0 when
  // it reports none (or is no error).
  int Errno() const;

  friend bool operator==(const Error& a, const Error& b) { return a.rep_ == b.rep_; }

 private:
  struct Rep {
    std::string message;
    int err = 0;
  };
  friend Error New(std::string message);
  friend Error SystemError(std::string_view op, std::string_view subject, int err);
  explicit Error(std::shared_ptr<const Rep> rep) : rep_(std::move(rep)) {}
  std::shared_ptr<const Rep> rep_;
};

// Returns a new error whose message is `message`; every call a new identity.
// errorf.h adds Errorf, which formats the message; this header brings no
// formatting library into the code that includes it.
Error New(std::string message);

// The system's description of `err` (an errno value), as strerror gives it.
// Safe to call from any thread.
std::string SystemReason(int err);

// Returns a new error "OP SUBJECT: REASON" for a system call `op` on
// `subject` (a path, an address, a stream name) that failed with errno `err`;
// its Errno() is `err`. Safe to call from any thread.
Error SystemError(std::string_view op, std::string_view subject, int err);

}  // namespace orchard::platform::errors
