#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "orchard/platform/errors/errorf.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/platform/net/internal/hook.h"
#include "orchard/platform/net/net.h"
#include "orchard/platform/panic/panic.h"
#include "orchard/testkit/restore.h"

namespace orchard::platform::net {
namespace {

// Every test starts with an empty slot.
const bool kRestored = testkit::RestoreAfterEachTest<testkit::Restore<&internal::DialHookSlot>>();

errors::Error Refuse(const std::string& network, const std::string& address) {
  return errors::Errorf("refused {} {}", network, address);
}

errors::Error Allow(const std::string&, const std::string&) { return {}; }

TEST(DialHookTest, EmptyUntilSetThenHoldsTheHook) {
  EXPECT_EQ(CurrentDialHook(), nullptr);
  SetDialHook(Refuse);
  ASSERT_EQ(CurrentDialHook(), &Refuse);
  EXPECT_EQ(CurrentDialHook()("unix", "/dev/log").Message(), "refused unix /dev/log");
}

// A second filling panics and leaves the first hook in place; a null first
// hook counts as a filling too.
TEST(DialHookTest, SecondSetPanicsAndKeepsTheFirst) {
  struct Case {
    DialHook first;
    DialHook second;
  };
  for (const Case& c : {Case{Refuse, Allow}, Case{nullptr, Allow}}) {
    SCOPED_TRACE(c.first == nullptr ? "null first" : "hook first");
    // Each case needs a fresh slot, which only a fresh process has.
    EXPECT_EXIT(
        {
          SetDialHook(c.first);
          try {
            SetDialHook(c.second);
          } catch (const panic::Panic& p) {
            bool ok =
                p.Text() == "SetDialHook called more than once" && CurrentDialHook() == c.first;
            std::_Exit(ok ? 0 : 1);
          }
          std::_Exit(3);
        },
        testing::ExitedWithCode(0), "");
  }
}

void SetTwice() noexcept {
  SetDialHook(Allow);
  SetDialHook(Allow);
}

TEST(DialHookDeathTest, UncaughtSecondSetEndsTheProcess) {
  EXPECT_EXIT(SetTwice(), testing::ExitedWithCode(2), "panic: SetDialHook called more than once");
}

}  // namespace
}  // namespace orchard::platform::net
