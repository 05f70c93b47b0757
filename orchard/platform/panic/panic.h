// Panics: how misuse that only a programmer can cause stops the process.
//
// Such misuse (something declared or filled twice, a one-time step taken
// again, a choice out of range) stops the process with a fixed text that
// names it.
//
// A panic is a C++ exception of type Panic carrying a fixed text. Code that
// wants to observe one (tests, or an operation that must turn any abrupt
// ending into an exit status) catches Panic. Uncaught, it reaches
// std::terminate, whose handler flushes the standard streams (what the
// program wrote through them and had not flushed goes out first), writes
// "panic: " + text + "\n" to standard error in one write and ends the
// process with exit status 2. This also holds
// for a panic raised during static initialisation or on a background thread.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace orchard::platform::panic {

// The exception that carries a panic's text.
class Panic : public std::exception {
 public:
  explicit Panic(std::string text);
  Panic(const Panic& other);
  Panic& operator=(const Panic& other) = default;
  ~Panic() override;
  const std::string& Text() const { return text_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

// Exit status of a process that ends through an uncaught panic.
inline constexpr int kExitStatus = 2;

// Raises a panic carrying `text`. Installs the terminate handler first, so an
// uncaught panic is always reported as above. Safe from any thread.
[[noreturn]] void Raise(std::string text);

// Installs the terminate handler described above. Idempotent; safe from any
// thread. Raise calls it; a program may call it earlier.
void InstallHandler();

}  // namespace orchard::platform::panic
