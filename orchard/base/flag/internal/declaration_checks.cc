#include "orchard/base/flag/internal/declaration_checks.h"

#include <fmt/format.h>

#include <string>
#include <utility>

#include "orchard/base/flag/internal/state.h"
#include "orchard/base/flag/internal/value_access.h"
#include "orchard/platform/panic/panic.h"
#include "orchard/platform/strconv/strconv.h"

namespace orchard::base::flag::internal {
namespace {

// Writes `text` and a line end to the set's output, then panics with it, as
// a refused redefinition does.
[[noreturn]] void Refuse(const FlagSet& set, std::string text) {
  (void)set.Output().Write(text + "\n");  // the panic follows whether or not this lands
  platform::panic::Raise(std::move(text));
}

}  // namespace

std::string_view UnsettableNameReason(std::string_view flag_name) {
  // The parser reads "-NAME=VALUE" and "--NAME VALUE": a name is what
  // follows the dashes up to the first "=", and "" there is a syntax error.
  if (flag_name.empty()) return "it is empty";
  if (flag_name.front() == '-') return "it starts with \"-\"";
  if (flag_name.find('=') != std::string_view::npos) return "it holds \"=\"";
  return "";
}

void CheckDeclaration(FlagSet& set, const Value* value, const std::string& flag_name,
                      const std::string& import_path) {
  const std::string declared_at = platform::strconv::Quote(import_path);
  if (value == nullptr) {
    Refuse(set, fmt::format("{} flag declared without a value: -{} declared at: {}", set.Name(),
                            flag_name, declared_at));
  }
  if (std::string_view missing = ValueAccess::MissingConversion(*value); !missing.empty()) {
    Refuse(set, fmt::format("{} flag declared without a {} function: -{} declared at: {}",
                            set.Name(), missing, flag_name, declared_at));
  }
  if (std::string_view why = UnsettableNameReason(flag_name); !why.empty()) {
    Refuse(set, fmt::format("{} flag name can never be set from a command line: {} ({}) "
                            "declared at: {}",
                            set.Name(), platform::strconv::Quote(flag_name), why, declared_at));
  }
  if (IsCommandLine(set) && set.Parsed()) {
    (void)set.Output().Write(fmt::format(
        "{} flag declared after the command line was parsed: -{} declared at: {}; the command "
        "line cannot set it (declare it before grove::Init parses the command line)\n",
        set.Name(), flag_name, declared_at));
  }
}

}  // namespace orchard::base::flag::internal
