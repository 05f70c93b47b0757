// Restoring process-wide state between the tests of a binary, so that it
// passes run whole, filtered, shuffled or repeated.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <type_traits>
#include <utility>

namespace orchard::testkit {

namespace internal_restore {

// How a piece of state is kept aside: as a copy, or, for an atomic, as the
// value it holds.
template <typename T>
struct Kept {
  using Type = T;
  static T Take(const T& state) { return state; }
  static void Put(T& state, T kept) { state = std::move(kept); }
};
template <typename T>
struct Kept<std::atomic<T>> {
  using Type = T;
  static T Take(const std::atomic<T>& state) { return state.load(); }
  static void Put(std::atomic<T>& state, T kept) { state.store(kept); }
};

}  // namespace internal_restore

// Saves a piece of process-wide state when made and puts it back when
// destroyed. The functions that reach the state name it, so a Restore is made
// without arguments (RestoreAfterEachTest makes one for every test):
//   Restore<&Get>        the function returns a reference to the state,
//                        which is copied (an atomic: loaded) and assigned
//                        (stored) back;
//   Restore<&Get, &Set>  the first returns the state as a value and the
//                        second, called with such a value, puts it in place.
// On the thread, and under the conditions, that the state itself allows; as
// a rule the main thread while nothing else uses the state.
template <auto Get, auto Set = nullptr>
class Restore {
  using Kept = internal_restore::Kept<std::remove_cvref_t<decltype(Get())>>;

 public:
  Restore() : kept_(Kept::Take(Get())) {}
  ~Restore() {
    if constexpr (std::is_null_pointer_v<decltype(Set)>) {
      Kept::Put(Get(), std::move(kept_));
    } else {
      Set(std::move(kept_));
    }
  }
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;

 private:
  typename Kept::Type kept_;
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
// (default-constructible savers that put state back when destroyed, such as
// Restore), made in the order given as the test starts and destroyed in the
// reverse order after it ends (but not in the re-executed child of a
// "threadsafe" death test, which ends with its test). Call before the tests
// run, typically from the initialiser of a namespace-scope constant in one
// test file:
//   const bool kRestored = RestoreAfterEachTest<ArgsRestore>();
// Returns true, only so that the call can initialise such a constant.
template <typename... Savers>
bool RestoreAfterEachTest() {
  ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
  (listeners.Append(new internal_restore::SaverListener<Savers>()), ...);
  return true;
}

}  // namespace orchard::testkit
