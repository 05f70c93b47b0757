// Test support for the flag library: running code that may end the process
// in a child process and collecting its exit status and both standard
// streams, and declaring flags as a given package would.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "orchard/base/flag/flag.h"
#include "orchard/platform/callstack/callstack.h"

namespace orchard::base::flag::testing_support {

// Exit status of a child whose function returned.
inline constexpr int kChildReturned = 120;

// What a child process did.
struct ChildResult {
  int status = -1;  // exit status, or -1 when it ended by a signal
  std::string out;  // what it wrote on standard output
  std::string err;  // what it wrote on standard error
};

namespace internal_child {

inline int TempFile() {
  char path[] = "/tmp/flag_test_XXXXXX";
  int fd = ::mkstemp(path);
  if (fd >= 0) ::unlink(path);
  return fd;
}

inline std::string ReadAll(int fd) {
  std::string all;
  char buf[4096];
  off_t at = 0;
  for (;;) {
    ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n <= 0) break;
    all.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
  return all;
}

// An exception escaping `fn` ends the child through std::terminate, as it
// would end the program (a panic prints "panic: TEXT" and exits 2), instead
// of reaching the test framework's handler inside the child.
[[noreturn]] inline void ChildMain(const std::function<void()>& fn, int out, int err) noexcept {
  ::dup2(out, 1);
  ::dup2(err, 2);
  fn();
  std::_Exit(kChildReturned);
}

}  // namespace internal_child

// Runs `fn` in a child process with standard output and standard error
// captured; returns when the child has ended. The child never returns into
// the test: after `fn` it exits with kChildReturned.
inline ChildResult RunInChild(const std::function<void()>& fn) {
  ChildResult result;
  int out = internal_child::TempFile();
  int err = internal_child::TempFile();
  if (out < 0 || err < 0) return result;
  std::fflush(nullptr);  // no buffered test output is written twice
  pid_t pid = ::fork();
  if (pid == 0) internal_child::ChildMain(fn, out, err);
  int wstatus = 0;
  if (pid > 0 && ::waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) {
    result.status = WEXITSTATUS(wstatus);
  }
  result.out = internal_child::ReadAll(out);
  result.err = internal_child::ReadAll(err);
  ::close(out);
  ::close(err);
  return result;
}

// Declares `value` as flag `name` into `set` the way a package-level
// declaration called from function `caller` (a qualified name such as
// "main.init", which gives the import path "main") would. `caller` must stay
// valid while the call runs (a literal).
inline void DeclareAs(std::string_view caller, FlagSet& set, std::shared_ptr<Value> value,
                      const std::string& name, const std::string& usage) {
  platform::callstack::Frame caller_frame(caller);
  platform::callstack::Frame declaration("orchard/base/flag.String");
  set.DeclareFlag(std::move(value), name, usage);
}

}  // namespace orchard::base::flag::testing_support
