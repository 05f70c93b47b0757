#include "platform/panic/panic.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace orchard::platform::panic {
namespace {

// Names the exception that is ending the process, if any.
std::string DescribeCurrentException() {
  std::exception_ptr current = std::current_exception();
  if (!current) return "terminate called without an active exception";
  try {
    std::rethrow_exception(current);
  } catch (const Panic& p) {
    return p.text();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

[[noreturn]] void OnTerminate() {
  std::string line = "panic: " + DescribeCurrentException() + "\n";
  // One write: the report cannot interleave with another thread's line.
  ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
  std::_Exit(kExitStatus);
}

}  // namespace

void InstallHandler() {
  static std::once_flag once;
  std::call_once(once, [] { std::set_terminate(OnTerminate); });
}

void Raise(std::string text) {
  InstallHandler();
  throw Panic(std::move(text));
}

}  // namespace orchard::platform::panic
