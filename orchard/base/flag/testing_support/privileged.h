// Test support: what the flag library takes the start of the process to be,
// privileged or not, in place of the system's answer.
#pragma once

namespace orchard::base::flag::testing_support {

// While it lives, the flag library takes the start to be privileged (a
// set-id or capability-raising start) when `privileged` is true, and an
// ordinary one otherwise; the system's answer is back after it. One at a
// time; main thread only.
class ScopedPrivilegedStart {
 public:
  explicit ScopedPrivilegedStart(bool privileged);
  ~ScopedPrivilegedStart();
  ScopedPrivilegedStart(const ScopedPrivilegedStart&) = delete;
  ScopedPrivilegedStart& operator=(const ScopedPrivilegedStart&) = delete;

 private:
  bool (*saved_)();
};

}  // namespace orchard::base::flag::testing_support
