#include "orchard/base/taskstatus/taskstatus.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "orchard/base/taskstatus/internal/hook.h"
#include "orchard/testkit/capture.h"
#include "orchard/testkit/restore.h"

namespace orchard::base::taskstatus {
namespace {

// Every test starts with the default hook.
const bool kRestored = testkit::RestoreAfterEachTest<testkit::Restore<&internal::CurrentHook>>();

// With no hook set, a status goes nowhere: nothing reaches either standard
// stream, and nothing is thrown.
TEST(TaskStatusTest, DefaultHookDoesNothing) {
  std::string err;
  const std::string out = testkit::CaptureFd(STDOUT_FILENO, [&err] {
    err = testkit::CaptureFd(STDERR_FILENO, [] { Set("flag: help requested"); });
  });
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  EXPECT_FALSE(internal::CurrentHook()) << "still the default";
}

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
