/*
 * Exercises CatchExit with a direct exit, a plain return, a flag set's help request, nested calls
 * and an unrelated exception. The exit hook slot is process-wide, so two of the tests also check
 * that it is null again at the end.
 */
#include "orchard/base/flag_testing/catch_exit.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "orchard/base/flag/flag.h"
#include "orchard/platform/io/io.h"
#include "orchard/platform/process/internal/state.h"
#include "orchard/platform/process/process.h"

namespace orchard::base::flag_testing {
namespace {

using platform::process::internal::ExitHookSlot;

TEST(CatchExitTest, StatusOfAnExitAndNothingForAReturn) {
  bool after_exit = false;
  EXPECT_EQ(CatchExit([&after_exit] {
              platform::process::Exit(3);
              // Not reached: the hook throws out of Exit, which unwinds the lambda, so the flag
              // stays false.
              after_exit = true;
            }),
            3);
  EXPECT_FALSE(after_exit);
  bool ran = false;
  EXPECT_EQ(CatchExit([&ran] { ran = true; }), std::nullopt);
  EXPECT_TRUE(ran);
  EXPECT_EQ(ExitHookSlot().load(), nullptr) << "the process ends on exit again";
}

// A help request on a set ends the process with status 2 once the listing
// is written; caught, the listing is there to look at.
TEST(CatchExitTest, HelpRequestOfASet) {
  auto set = flag::NewFlagSet("tool", flag::ErrorHandling::kOnErrorReturn);
  platform::io::StringWriter out;
  set->SetOutput(&out);
  std::string name;
  set->DeclareFlag(flag::NewStringValue("world", &name), "name", "who to greet",
                   flag::DeclaringPackage("main"));
  // Arguments are taken in order, so name is already "you" when -help exits, even though the set
  // returns its errors.
  EXPECT_EQ(CatchExit([&set] { (void)set->Parse({"-name=you", "-help"}); }), 2);
  // The listing shows the declared default, not the value just parsed.
  EXPECT_EQ(out.Str(), "Usage of tool:\n  -name=\"world\": who to greet\n");
  EXPECT_EQ(name, "you");
}

TEST(CatchExitTest, NestsAndPassesOtherExceptionsThrough) {
  std::optional<int> inner;
  EXPECT_EQ(CatchExit([&inner] {
              inner = CatchExit([] { platform::process::Exit(4); });
              // The inner call put back the outer call's hook, so this exit still throws and
              // yields 5.
              platform::process::Exit(5);
            }),
            5);
  EXPECT_EQ(inner, 4);
  EXPECT_THROW((void)CatchExit([] { throw std::runtime_error("other"); }), std::runtime_error);
  // Unwinding ran the hook guard's destructor for the runtime_error too.
  EXPECT_EQ(ExitHookSlot().load(), nullptr);
}

}  // namespace
}  // namespace orchard::base::flag_testing
