// Restoring process-wide state between the tests of a binary, so that it
// passes run whole, filtered, shuffled or repeated.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "orchard/platform/process/process.h"

namespace orchard::platform::testkit {

// Saves the process's arguments (process::Args) and exit hook when made,
// and puts them back when destroyed. Main thread only.
class ProcessSaver {
 public:
  ProcessSaver();
  ~ProcessSaver();
  ProcessSaver(const ProcessSaver&) = delete;
  ProcessSaver& operator=(const ProcessSaver&) = delete;

 private:
  std::vector<std::string> args_;
  process::ExitHook exit_hook_;
};

namespace internal_restore {

// Makes a Saver as each test starts and destroys it once the test has ended
// (after its fixture's TearDown).
template <typename Saver>
class SaverListener final : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    // The child of a death test run in the "threadsafe" style starts the
    // binary afresh and ends with the test: it keeps the process as it
    // started, for tests of what happens first in a process.
    if (!GTEST_FLAG_GET(internal_run_death_test).empty()) return;
    saver_.emplace();
  }
  void OnTestEnd(const ::testing::TestInfo&) override { saver_.reset(); }

 private:
  std::optional<Saver> saver_;
};

}  // namespace internal_restore

// Makes every test of the binary run inside one object of each of `Savers`
// (default-constructible savers that put state back when destroyed), made
// in the order given as the test starts and destroyed in the reverse order
// after it ends (but not in the re-executed child of a "threadsafe" death
// test, which ends with its test). Call before the tests run, typically from the initialiser
// of a namespace-scope constant in one test file:
//   const bool kRestored = RestoreAfterEachTest<ProcessSaver>();
// Returns true.
template <typename... Savers>
bool RestoreAfterEachTest() {
  ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
  (listeners.Append(new internal_restore::SaverListener<Savers>()), ...);
  return true;
}

}  // namespace orchard::platform::testkit
