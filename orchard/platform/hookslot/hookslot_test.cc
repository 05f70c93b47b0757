#include "orchard/platform/hookslot/hookslot.h"

#include <gtest/gtest.h>

#include <string>

#include "orchard/platform/panic/panic.h"

namespace orchard::platform::hookslot {
namespace {

using Hook = int (*)();

int One() { return 1; }
int Two() { return 2; }

// The panic text of `fn`, or "<no panic>".
template <typename Fn>
std::string PanicText(Fn fn) {
  try {
    fn();
  } catch (const panic::Panic& p) {
    return p.Text();
  }
  return "<no panic>";
}

// A slot is filled once, by a hook or by null; a second filling panics and
// keeps the first.
TEST(HookSlotTest, FilledOnce) {
  struct Case {
    const char* name;
    Hook first;
  };
  for (const Case& c : {Case{"hook first", One}, Case{"null first", nullptr}}) {
    SCOPED_TRACE(c.name);
    HookSlot<Hook> slot("set twice");
    EXPECT_EQ(slot.Get(), nullptr);
    slot.Set(c.first);
    EXPECT_EQ(slot.Get(), c.first);
    EXPECT_EQ(PanicText([&] { slot.Set(Two); }), "set twice");
    EXPECT_EQ(slot.Get(), c.first);
  }
}

// A copy keeps the hook and the filling, and assigning it back puts both
// back: an empty slot can be filled again.
TEST(HookSlotTest, CopyKeepsTheWholeState) {
  HookSlot<Hook> slot("set twice");
  const HookSlot<Hook> empty = slot;
  slot.Set(One);
  const HookSlot<Hook> filled = slot;
  EXPECT_EQ(filled.Get(), &One);
  EXPECT_EQ(PanicText([&] { HookSlot<Hook>(filled).Set(Two); }), "set twice");

  slot = empty;
  EXPECT_EQ(slot.Get(), nullptr);
  slot.Set(Two);
  EXPECT_EQ(slot.Get(), &Two);
  slot = filled;
  EXPECT_EQ(slot.Get(), &One);
  EXPECT_EQ(PanicText([&] { slot.Set(Two); }), "set twice");
}

}  // namespace
}  // namespace orchard::platform::hookslot
