// Help requests: the pattern-narrowed usage listing and the one-line XML
// description of a set.
#include <fmt/format.h>
#include <re2/re2.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/internal/state.h"
#include "orchard/platform/io/io.h"
#include "orchard/platform/process/process.h"
#include "orchard/platform/strconv/strconv.h"
#include "orchard/platform/xml/xml.h"

namespace orchard::base::flag {
namespace {

// The pattern of a help request without one: flags of the main package.
constexpr const char* kDefaultHelpPattern = "^main$";

// The pattern comes from the command line, so the engine's memory is capped:
// a pattern too big for it fails to compile and is reported like any other
// bad pattern. RE2 matches in time linear in the text, so no pattern can make
// the search hang.
constexpr std::int64_t kHelpPatternMaxMem = 8 << 20;

std::shared_ptr<const RE2> CompileHelpPattern(const std::string& pattern) {
  RE2::Options options;  // Perl-like syntax, leftmost-first, case-sensitive
  options.set_log_errors(false);
  options.set_max_mem(kHelpPatternMaxMem);
  return std::make_shared<const RE2>(pattern, options);
}

// The four filters of a help request, in the order they are tried: the
// important flags (only without a pattern), then flags whose name, import
// path or usage text the pattern matches anywhere.
std::array<PrintFilter, 4> HelpFilters(bool has_arg, std::shared_ptr<const RE2> re) {
  return {
      [has_arg](const Flag& flag) { return !has_arg && flag.important; },
      [re](const Flag& flag) { return RE2::PartialMatch(flag.name, *re); },
      [re](const Flag& flag) { return RE2::PartialMatch(flag.import_path, *re); },
      [re](const Flag& flag) { return RE2::PartialMatch(flag.usage, *re); },
  };
}

// Whether `filter` accepts at least one non-hidden flag of `set`.
bool AcceptsAny(const FlagSet& set, const PrintFilter& filter) {
  bool any = false;
  set.VisitAll([&](const Flag& flag) {
    if (!any && !flag.hidden && filter(flag)) any = true;
  });
  return any;
}

// Everything help does short of ending the process.
void WriteHelp(FlagSet& set, bool has_arg, const std::string& arg) {
  const std::string pattern = has_arg ? arg : kDefaultHelpPattern;
  std::shared_ptr<const RE2> re = CompileHelpPattern(pattern);
  if (!re->ok()) {
    (void)set.Output().Write(
        fmt::format("flag: error in regular expression for -help: {}\n", re->error()));
    return;
  }
  PrintFilter chosen;
  for (PrintFilter& filter : HelpFilters(has_arg, re)) {
    if (AcceptsAny(set, filter)) {
      chosen = std::move(filter);
      break;
    }
  }
  if (!chosen && has_arg) {
    (void)set.Output().Write(
        fmt::format("flag: no flags match help pattern {}\n", platform::strconv::Quote(arg)));
    return;
  }
  internal::FlagSetAccess::ListFiltered(set, std::move(chosen));
}

void AppendXmlFlag(platform::xml::Encoder& encoder, const Flag& flag) {
  encoder.Start("flag");
  encoder.Element("file", flag.import_path);
  encoder.Element("name", flag.name);
  encoder.Element("meaning", flag.usage);
  encoder.Element("default", flag.def_value);
  encoder.Element("current", flag.value ? flag.value->String() : flag.def_value);
  encoder.Element("type", TypeDescriptionOf(&flag).value_or(""));
  // Only a required or checked flag says what it needs.
  if (flag.required) encoder.Element("required", "true");
  for (const ValueCheck& check : flag.checks) encoder.Element("check", check.want);
  encoder.End();
}

}  // namespace

void FlagSet::Help(bool has_arg, const std::string& arg) {
  // Whatever happens in the listing, even a usage operation that throws, the
  // request ends here with status 2 and no further report. What the program
  // wrote through buffered streams goes out before the help text.
  platform::process::FlushStandardStreams();
  try {
    WriteHelp(*this, has_arg, arg);
  } catch (...) {
  }
  platform::process::Exit(2);
}

platform::errors::Error FlagSet::HelpXml() {
  platform::xml::Encoder encoder;
  encoder.Start("AllFlags");
  encoder.Element("program", internal::ProgramPath());
  encoder.Element("usage", "");
  VisitAll([&encoder](const Flag& flag) {
    if (!flag.hidden) AppendXmlFlag(encoder, flag);
  });
  encoder.End();
  if (platform::errors::Error err = encoder.Finish()) return err;
  // The XML help alone goes to standard output when the set has no output,
  // after what the program wrote there through buffered streams.
  platform::process::FlushStandardStreams();
  platform::io::Writer& out = output_ != nullptr ? *output_ : platform::io::Stdout();
  (void)out.Write(encoder.Str() + "\n");
  return {};
}

}  // namespace orchard::base::flag
