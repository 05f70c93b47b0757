// The declaration side of checked.h and env_var.h: attaching checks,
// marking flags required and giving them a variable of their own, to the
// flag declared last.
#include <fmt/format.h>

#include <memory>
#include <string>
#include <utility>

#include "orchard/base/flag/checked.h"
#include "orchard/base/flag/env_var.h"
#include "orchard/base/flag/internal/declared_last.h"
#include "orchard/base/flag/internal/value_access.h"
#include "orchard/base/flag/internal/value_checks.h"
#include "orchard/platform/panic/panic.h"
#include "orchard/platform/strconv/strconv.h"

namespace orchard::base::flag::internal {
namespace {

// The flag declared last, after checking that it views `variable`; panics
// otherwise (no set to write to is known then).
DeclaredLast FlagOf(const void* variable) {
  DeclaredLast last = LastDeclared();
  if (last.flag == nullptr || variable == nullptr || last.flag->value == nullptr ||
      ValueAccess::Variable(*last.flag->value) != variable) {
    platform::panic::Raise(
        "flag::Checked or flag::Required: not the variable of the flag declared last");
  }
  return last;
}

// Writes `text` and a line end to the set's output, then panics with it, as
// a refused redefinition does.
[[noreturn]] void Refuse(const FlagSet& set, std::string text) {
  (void)set.Output().Write(text + "\n");  // the panic follows whether or not this lands
  platform::panic::Raise(std::move(text));
}

}  // namespace

void AttachCheck(const void* variable, bool has_test, ValueCheck check) {
  DeclaredLast last = FlagOf(variable);
  const Flag& flag = *last.flag;
  const FlagSet& set = *last.set;
  const std::string declared_at = platform::strconv::Quote(flag.import_path);
  if (!has_test) {
    Refuse(set, fmt::format("{} flag check without a test: -{} declared at: {}", set.Name(),
                            flag.name, declared_at));
  }
  // A required flag's default is never what a successful parse leaves, so
  // only a value that the command line gives is judged.
  if (!flag.required && !check.holds()) {
    Refuse(set, fmt::format("{} flag default fails its check: -{}={} ({}) declared at: {}",
                            set.Name(), flag.name, ListedValue(flag), check.want, declared_at));
  }
  last.flag->checks.push_back(std::move(check));
}

void MarkRequired(const void* variable) { FlagOf(variable).flag->required = true; }

void AttachEnvVar(const void* variable, const std::string& name) {
  if (name.empty() || name.find('=') != std::string::npos) {
    platform::panic::Raise("flag::EnvVar: bad variable name " + platform::strconv::Quote(name));
  }
  FlagOf(variable).flag->env_var = name;
}

}  // namespace orchard::base::flag::internal
