#include "orchard/base/taskstatus/taskstatus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orchard::base::taskstatus {
namespace {

TEST(TaskStatusTest, DefaultHookDoesNothing) { Set("flag: help requested"); }

TEST(TaskStatusTest, ReplacedHookReceivesEveryStatusUntilReset) {
  std::vector<std::string> seen;
  SetHook([&seen](const std::string& status) { seen.push_back(status); });
  Set("first");
  Set("");
  SetHook(nullptr);
  Set("after reset");
  EXPECT_EQ(seen, (std::vector<std::string>{"first", ""}));
}

}  // namespace
}  // namespace orchard::base::taskstatus
