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

bool IsImportant(const Flag& flag) { return flag.Important; }

// The default of the process-wide Usage: the header always on standard
// error, the important flags on CommandLine's output.
void DefaultCommandLineUsage() {
  (void)platform::io::Stderr().Write(fmt::format("Usage of {}:\n", internal::ProgramPath()));
  PrintDefaultsFiltered(nullptr);
}

}  // namespace

void FlagSet::printFlag(const Flag& flag) const {
  // Text defaults are quoted so that an empty or odd default stays visible;
  // every other kind prints its default as it is.
  bool is_text = dynamic_cast<const stringValue*>(flag.Value.get()) != nullptr;
  std::string def = is_text ? platform::strconv::Quote(flag.DefValue) : flag.DefValue;
  (void)Output().Write(fmt::format("  -{}={}: {}\n", flag.Name, def, flag.Usage));
}

void FlagSet::PrintDefaults() const {
  VisitAll([this](Flag& flag) {
    if (flag.Hidden) return;
    if (printFilter && !printFilter(flag)) return;
    printFlag(flag);
  });
}

void FlagSet::PrintDefaultsFiltered(const PrintFilter& filter) const {
  const PrintFilter& accepts = filter ? filter : PrintFilter(IsImportant);
  VisitAll([this, &accepts](Flag& flag) {
    if (flag.Hidden || !accepts(flag)) return;
    printFlag(flag);
  });
}

void FlagSet::usage() {
  if (internal::IsCommandLine(*this)) {
    flag::Usage();
  } else if (Usage) {
    Usage();
  } else {
    defaultUsage(*this);
  }
}

platform::errors::Error FlagSet::errorf(std::string text) {
  platform::errors::Error err = platform::errors::New(std::move(text));
  (void)Output().Write(err.message() + "\n");
  usage();
  return err;
}

platform::errors::Error FlagSet::handleError(platform::errors::Error err) {
  switch (errorHandling) {
    case OnErrorReturn:
      return err;
    case OnErrorExit:
      taskstatus::Set(err.message());
      platform::process::Exit(2);
    case OnErrorPanic:
      platform::panic::Raise(err.message());
    default:
      platform::panic::Raise("unknown value of FlagSet.errorHandling");
  }
}

void defaultUsage(FlagSet& set) {
  (void)set.Output().Write(fmt::format("Usage of {}:\n", set.Name()));
  set.PrintDefaults();
}

void PrintDefaultsFiltered(const PrintFilter& filter) {
  CommandLine().PrintDefaultsFiltered(filter);
}

void Usage() {
  // A copy: the replacement may replace itself while it runs.
  std::function<void()> replacement = internal::Package().usage;
  if (replacement) {
    replacement();
  } else {
    DefaultCommandLineUsage();
  }
}

void SetUsage(std::function<void()> usage) { internal::Package().usage = std::move(usage); }

}  // namespace orchard::base::flag
