/*
 * At normal exit, looks through the process's arguments for names of declared flags and writes one
 * line if the set was never parsed. The scan runs inside the exit handler, so a parse made after
 * registration still silences it.
 */
#include "orchard/base/flag/internal/never_parsed.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "orchard/base/flag/internal/state.h"
#include "orchard/platform/io/io.h"
#include "orchard/platform/process/process.h"

namespace orchard::base::flag::internal {
namespace {

void WriteNeverParsedLine() {
  // The state and the set are never destroyed, so they are still there
  // while exit handlers run.
  std::string line = NeverParsedLine(CommandLine(), platform::process::Args());
  if (!line.empty()) (void)platform::io::Stderr().Write(line);
}

}  // namespace

std::string NeverParsedLine(const FlagSet& command_line, const std::vector<std::string>& args) {
  if (command_line.Parsed()) return "";
  std::vector<std::string> named;
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--") break;
    // Skips a lone "-" and plain words without ending the scan, so a flag after them is still
    // found. The size test also keeps arg[1] in range below.
    if (arg.size() < 2 || arg[0] != '-') continue;
    arg.remove_prefix(arg[1] == '-' ? 2 : 1);
    // "--n=5" gives "n"; without '=' the whole rest is the name.
    const std::string name(arg.substr(0, arg.find('=')));
    if (command_line.Lookup(name) == nullptr) continue;
    std::string shown = fmt::format("-{}", name);
    if (std::find(named.begin(), named.end(), shown) == named.end()) named.push_back(shown);
  }
  if (named.empty()) return "";
  return fmt::format(
      "flag: the command line was never parsed (call grove::Init() at the start of main), so "
      "these arguments did nothing: {}\n",
      fmt::join(named, ", "));
}

void WarnAtExitIfNeverParsed() {
  // The static's initialiser runs once, so repeated calls do not register a second handler, which
  // would write the line twice.
  static const bool kRegistered = std::atexit(WriteNeverParsedLine) == 0;
  (void)kRegistered;
}

}  // namespace orchard::base::flag::internal
