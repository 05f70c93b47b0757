// Usage listings of flag sets and what a set does with a parse error.
#include <fmt/format.h>

#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/internal/state.h"
#include "orchard/base/taskstatus/taskstatus.h"
#include "orchard/platform/io/io.h"
#include "orchard/platform/panic/panic.h"
#include "orchard/platform/process/process.h"
#include "orchard/platform/strconv/strconv.h"

namespace orchard::base::flag {
namespace {

bool IsImportant(const Flag& flag) { return flag.important; }

// The default of the process-wide Usage: the header always on standard
// error, the important flags on CommandLine's output.
void DefaultCommandLineUsage() {
  (void)platform::io::Stderr().Write(fmt::format("Usage of {}:\n", internal::ProgramPath()));
  PrintDefaultsFiltered(nullptr);
}

}  // namespace

void FlagSet::PrintFlag(const Flag& flag) const {
  const bool quoted = flag.value != nullptr && flag.value->ListsDefaultQuoted();
  std::string def = quoted ? platform::strconv::Quote(flag.def_value) : flag.def_value;
  // What a checked or required flag needs follows its usage, in the words
  // of the message that refuses it; other flags' lines have nothing after.
  std::string needs;
  if (flag.required) needs += " (required)";
  for (const ValueCheck& check : flag.checks) needs += " (" + check.want + ")";
  (void)Output().Write(fmt::format("  -{}={}: {}{}\n", flag.name, def, flag.usage, needs));
}

void FlagSet::PrintDefaults() const {
  VisitAll([this](const Flag& flag) {
    if (flag.hidden) return;
    if (print_filter_ && !print_filter_(flag)) return;
    PrintFlag(flag);
  });
}

void FlagSet::PrintDefaultsFiltered(const PrintFilter& filter) const {
  const PrintFilter& accepts = filter ? filter : PrintFilter(IsImportant);
  VisitAll([this, &accepts](const Flag& flag) {
    if (flag.hidden || !accepts(flag)) return;
    PrintFlag(flag);
  });
}

void FlagSet::PrintUsage() {
  if (internal::IsCommandLine(*this)) {
    CommandLineUsage();
  } else if (usage_hook_) {
    usage_hook_();
  } else {
    DefaultUsage(*this);
  }
}

platform::errors::Error FlagSet::Errorf(std::string text) {
  platform::errors::Error err = platform::errors::New(std::move(text));
  // What the program wrote through buffered streams goes out first.
  platform::process::FlushStandardStreams();
  (void)Output().Write(err.Message() + "\n");
  PrintUsage();
  return err;
}

platform::errors::Error FlagSet::HandleError(platform::errors::Error err) {
  switch (error_handling_) {
    case ErrorHandling::kOnErrorReturn:
      return err;
    case ErrorHandling::kOnErrorExit:
      taskstatus::Set(err.Message());
      platform::process::Exit(2);
    case ErrorHandling::kOnErrorPanic:
      platform::panic::Raise(err.Message());
  }
  platform::panic::Raise("unknown value of FlagSet.errorHandling");
}

void DefaultUsage(FlagSet& set) {
  (void)set.Output().Write(fmt::format("Usage of {}:\n", set.Name()));
  set.PrintDefaults();
}

void PrintDefaultsFiltered(const PrintFilter& filter) {
  CommandLine().PrintDefaultsFiltered(filter);
}

void CommandLineUsage() {
  // A copy: the replacement may replace itself while it runs.
  std::function<void()> replacement = internal::PackageState().command_line_usage;
  if (replacement) {
    replacement();
  } else {
    DefaultCommandLineUsage();
  }
}

void SetCommandLineUsage(std::function<void()> usage) {
  internal::PackageState().command_line_usage = std::move(usage);
}

}  // namespace orchard::base::flag

namespace orchard::base::flag::internal {

void FlagSetAccess::ListFiltered(FlagSet& set, PrintFilter filter) {
  set.print_filter_ = std::move(filter);
  try {
    set.PrintUsage();
  } catch (...) {
    set.print_filter_ = nullptr;
    throw;
  }
  set.print_filter_ = nullptr;
}

}  // namespace orchard::base::flag::internal
