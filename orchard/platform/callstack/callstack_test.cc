#include "orchard/platform/callstack/callstack.h"

#include <gtest/gtest.h>

#include <thread>

namespace orchard::platform::callstack {
namespace {

TEST(CallstackTest, NamesFramesInnermostFirst) {
  Frame outer("main.init");
  Frame middle(Frame::Unidentified{});
  Frame inner("orchard/base/flag.String");
  EXPECT_EQ(Lookup(0).name, "orchard/base/flag.String");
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
  std::thread([] { EXPECT_FALSE(Lookup(0).exists); }).join();
  EXPECT_TRUE(Lookup(0).exists);
}

}  // namespace
}  // namespace orchard::platform::callstack
