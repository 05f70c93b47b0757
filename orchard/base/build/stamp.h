// One build stamp: a process-wide text that the build fixes when it links
// the program.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

namespace orchard::base::build {

// A process-wide text whose first value is the one the build supplied at
// link time (empty when it supplied none). Constant-initialised and never
// destroyed, so it may be read at any point of the process's life.
// Reading is safe from any thread; assigning is for the main thread while
// the process initialises (InitPackage) and for tests, with no reader
// running at the same time.
class Stamp {
 public:
  // `linked` points at the link-time text of this stamp.
  constexpr explicit Stamp(const char* const* linked) : linked_(linked) {}
  Stamp(const Stamp&) = delete;
  Stamp& operator=(const Stamp&) = delete;

  // The current text.
  const std::string& Value() const;
  operator const std::string&() const { return Value(); }  // NOLINT: reads as a text variable

  // True when the text has length 0.
  bool Empty() const { return Value().empty(); }

  // Replaces the text. Main thread only; see the class comment.
  Stamp& operator=(std::string_view text);

  friend bool operator==(const Stamp& stamp, std::string_view text) {
    return stamp.Value() == text;
  }

 private:
  const char* const* linked_;
  // Made from the link-time text on first use; never freed.
  mutable std::atomic<std::string*> text_{nullptr};
};

}  // namespace orchard::base::build
