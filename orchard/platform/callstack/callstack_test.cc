/*
 * Checks the per-thread shadow stack through live Frame objects, reading it back with Lookup and
 * Depth; the absolute depths expected here hold only if no other Frame is live on the test's
 * thread.
 */
#include "orchard/platform/callstack/callstack.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace orchard::platform::callstack {
namespace {

TEST(CallstackTest, NamesFramesInnermostFirst) {
  Frame outer("main.init");
  Frame middle(Frame::Unidentified{});
  Frame inner("orchard/base/flag.String");
  EXPECT_EQ(Lookup(0).name, "orchard/base/flag.String");
  // The unidentified frame still takes a slot, so "main.init" is at skip 2, not 1.
  FrameInfo unnamed = Lookup(1);
  EXPECT_TRUE(unnamed.exists);
  EXPECT_FALSE(unnamed.identified);
  EXPECT_EQ(Lookup(2).name, "main.init");
  EXPECT_FALSE(Lookup(3).exists);
  EXPECT_FALSE(Lookup(-1).exists);
}

TEST(CallstackTest, FramesEndWithTheirScope) {
  {
    Frame f("a.f");
    EXPECT_EQ(Depth(), 1);
  }
  EXPECT_EQ(Depth(), 0);
  EXPECT_FALSE(Lookup(0).exists);
}

TEST(CallstackTest, EachThreadHasItsOwnStack) {
  Frame mine("main.main");
  // The new thread's depth starts at 0, so "main.main" is not visible there.
  std::thread([] { EXPECT_FALSE(Lookup(0).exists); }).join();
  EXPECT_TRUE(Lookup(0).exists);
}

// Deep stacks: the outer frames keep their names, frames past the named
// ones still count and exist, and the names come back as the stack unwinds.
TEST(CallstackTest, DeepFramesExistWithoutNames) {
  constexpr int kDepth = 100;
  std::vector<std::unique_ptr<Frame>> frames;
  for (int i = 0; i < kDepth; ++i) frames.push_back(std::make_unique<Frame>("deep.f"));
  EXPECT_EQ(Depth(), kDepth);
  EXPECT_TRUE(Lookup(0).exists);
  EXPECT_FALSE(Lookup(0).identified);
  // Skip 99 at depth 100 is index 0, the outermost slot.
  EXPECT_EQ(Lookup(kDepth - 1).name, "deep.f");
  while (Lookup(0).exists && !Lookup(0).identified) frames.pop_back();
  // With 64 named slots the loop pops 36 frames and stops at depth 64.
  EXPECT_GE(Depth(), 8) << "too few frames keep their names";
  EXPECT_EQ(Lookup(0).name, "deep.f");
  frames.clear();
  EXPECT_EQ(Depth(), 0);
}

}  // namespace
}  // namespace orchard::platform::callstack
