#include "orchard/base/flag/internal/value_checks.h"

#include <fmt/format.h>

#include <string>
#include <utility>

#include "orchard/base/flag/checked.h"
#include "orchard/base/flag/internal/state.h"
#include "orchard/base/flag/internal/value_access.h"
#include "orchard/platform/panic/panic.h"
#include "orchard/platform/strconv/strconv.h"

namespace orchard::base::flag::internal {
namespace {

// The flag declared last into any set, and that set: what Checked and
// Required, written around a declaration, attach to. Main thread only.
struct LastDeclared {
  FlagSet* set = nullptr;
  std::weak_ptr<Flag> flag;
};

LastDeclared& Last() {
  static LastDeclared* last = new LastDeclared();  // never destroyed
  return *last;
}

// The flag declared last, after checking that it views `variable`; panics
// otherwise (no set to write to is known then).
std::shared_ptr<Flag> FlagOf(const void* variable) {
  std::shared_ptr<Flag> flag = Last().flag.lock();
  if (flag == nullptr || variable == nullptr || flag->value == nullptr ||
      ValueAccess::Variable(*flag->value) != variable) {
    platform::panic::Raise(
        "flag::Checked or flag::Required: not the variable of the flag declared last");
  }
  return flag;
}

// Writes `text` and a line end to the set's output, then panics with it, as
// a refused redefinition does.
[[noreturn]] void Refuse(const FlagSet& set, std::string text) {
  (void)set.Output().Write(text + "\n");  // the panic follows whether or not this lands
  platform::panic::Raise(std::move(text));
}

// The value of `flag` as listings print a default.
std::string ListedValue(const Flag& flag) {
  std::string text = flag.value->String();
  return flag.value->ListsDefaultQuoted() ? platform::strconv::Quote(text) : text;
}

}  // namespace

void NoteDeclared(FlagSet& set, const std::shared_ptr<Flag>& flag) {
  Last().set = &set;
  Last().flag = flag;
}

void AttachCheck(const void* variable, bool has_test, ValueCheck check) {
  std::shared_ptr<Flag> flag = FlagOf(variable);
  const FlagSet& set = *Last().set;
  const std::string declared_at = platform::strconv::Quote(flag->import_path);
  if (!has_test) {
    Refuse(set, fmt::format("{} flag check without a test: -{} declared at: {}", set.Name(),
                            flag->name, declared_at));
  }
  // A required flag's default is never what a successful parse leaves, so
  // only a value that the command line gives is judged.
  if (!flag->required && !check.holds()) {
    Refuse(set, fmt::format("{} flag default fails its check: -{}={} ({}) declared at: {}",
                            set.Name(), flag->name, ListedValue(*flag), check.want, declared_at));
  }
  flag->checks.push_back(std::move(check));
}

void MarkRequired(const void* variable) { FlagOf(variable)->required = true; }

std::string RefusedValues(const FlagSet& set) {
  std::string pieces;
  auto add = [&pieces](const std::string& piece) {
    pieces += pieces.empty() ? "invalid flag values: " : "; ";
    pieces += piece;
  };
  const FlagMap& actual = FlagSetAccess::Actual(set);
  for (const auto& [name, flag] : FlagSetAccess::Formal(set)) {
    if (flag->required && !actual.contains(name)) {
      add(fmt::format("-{} is required", name));
      continue;  // its default is not judged
    }
    for (const ValueCheck& check : flag->checks) {
      if (!check.holds()) add(fmt::format("-{}={} ({})", name, ListedValue(*flag), check.want));
    }
  }
  return pieces;
}

}  // namespace orchard::base::flag::internal
