/*
 * Helpers that capture panics and standard error, and that lend the process-wide CommandLine to a
 * test and put its flags back.
 */
#include "orchard/base/flag/testing_support/sets.h"

#include <unistd.h>

#include <memory>

#include "orchard/base/flag/internal/state.h"
#include "orchard/platform/panic/panic.h"
#include "orchard/testkit/capture.h"
#include "orchard/testkit/process.h"

namespace orchard::base::flag::testing_support {

using internal::FlagSetAccess;

std::string PanicText(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const platform::panic::Panic& p) {
    return p.Text();
  }
  return "<no panic>";
}

void StartProgramAs(std::vector<std::string> args) {
  // Copied first, since the next line moves the arguments away.
  std::string name = args.front();
  testkit::SetArgs(std::move(args));
  // Naming is explicit because a CommandLine that already exists would keep its earlier name.
  FlagSetAccess::SetName(CommandLine(), std::move(name));
}

void CommandLineTest::SetUp() {
  FlagSet& set = CommandLine();
  before_ = FlagSetAccess::Formal(set);
  out_.Clear();
  set.SetOutput(&out_);
}

void CommandLineTest::TearDown() {
  static auto* const kRetired = new std::vector<std::shared_ptr<Flag>>();
  FlagSet& set = CommandLine();
  // Detaches out_, which is destroyed with the fixture while CommandLine lives on.
  set.SetOutput(nullptr);
  for (const auto& [name, flag] : FlagSetAccess::Formal(set)) {
    auto it = before_.find(name);
    // Retires flags under new names and also those that replaced an earlier flag of the same name,
    // which the pointer comparison detects.
    if (it == before_.end() || it->second != flag) kRetired->push_back(flag);
  }
  FlagSetAccess::SetFormal(set, std::move(before_));
}

std::string CaptureStderr(const std::function<void()>& fn) {
  return testkit::CaptureFd(STDERR_FILENO, fn);
}

}  // namespace orchard::base::flag::testing_support
