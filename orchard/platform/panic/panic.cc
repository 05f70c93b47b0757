#include "orchard/platform/panic/panic.h"

#include <unistd.h>

#include <cstdlib>

#include "orchard/platform/process/process.h"

namespace orchard::platform::panic {
namespace {

// The text of the latest panic raised on this thread, and how many Panic
// objects are alive on it. When an exception leaves a noexcept function the
// runtime may call terminate without making the exception current; while a
// panic is still in flight its text then comes from here. A panic that was
// caught and handled has no live objects left, so its text is never reused.
thread_local std::string latest_text;
thread_local int live_panics = 0;

// Names the exception that is ending the process, if any.
std::string DescribeCurrentException() {
  std::exception_ptr current = std::current_exception();
  if (!current) {
    if (live_panics > 0) return latest_text;
    return "terminate called without an active exception";
  }
  try {
    std::rethrow_exception(current);
  } catch (const Panic& p) {
    return p.Text();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

[[noreturn]] void OnTerminate() {
  // What the program wrote through buffered streams goes out before the
  // report, as it would if the program had ended through exit.
  process::FlushStandardStreams();
  std::string line = "panic: " + DescribeCurrentException() + "\n";
  // One write: the report cannot interleave with another thread's line.
  ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
  std::_Exit(kExitStatus);
}

}  // namespace

Panic::Panic(std::string text) : text_(std::move(text)) { ++live_panics; }

Panic::Panic(const Panic& other) : std::exception(other), text_(other.text_) { ++live_panics; }

Panic::~Panic() { --live_panics; }

void InstallHandler() {
  [[maybe_unused]] static const bool kInstalled = [] {
    std::set_terminate(OnTerminate);
    return true;
  }();
}

void Raise(std::string text) {
  InstallHandler();
  latest_text = text;
  throw Panic(std::move(text));
}

}  // namespace orchard::platform::panic
