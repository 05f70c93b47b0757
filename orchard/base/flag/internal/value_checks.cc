/*
 * Walks a set's declared flags and gathers the complaints about them into one string, so that a
 * user sees them together. For each flag, broken rules across flags come first, then the required
 * test, then its own checks.
 */
#include "orchard/base/flag/internal/value_checks.h"

#include <fmt/format.h>

#include <string>
#include <utility>

#include "orchard/base/flag/internal/relation_checks.h"
#include "orchard/base/flag/internal/state.h"
#include "orchard/platform/strconv/strconv.h"

namespace orchard::base::flag::internal {

std::string ListedValue(const Flag& flag) {
  std::string text = flag.value->String();
  return flag.value->ListsDefaultQuoted() ? platform::strconv::Quote(text) : text;
}

std::string RefusedValues(const FlagSet& set, const Places& places) {
  std::string pieces;
  auto add = [&pieces](const std::string& piece) {
    pieces += pieces.empty() ? "invalid flag values: " : "; ";
    pieces += piece;
  };
  const FlagMap& actual = FlagSetAccess::Actual(set);
  for (const auto& [name, flag] : FlagSetAccess::Formal(set)) {
    for (const std::string& piece : BrokenRelations(set, *flag, places)) add(piece);
    // Asks whether the flag was set, not what it holds, so giving the default explicitly is
    // enough.
    if (flag->required && !actual.contains(name)) {
      add(fmt::format("-{} is required", name));
      continue;  // its default is not judged
    }
    // Unset flags are judged too, and each failed check adds its own piece.
    for (const ValueCheck& check : flag->checks) {
      if (!check.holds()) {
        add(Placed(places, {name},
                   fmt::format("-{}={} ({})", name, ListedValue(*flag), check.want)));
      }
    }
  }
  return pieces;
}

}  // namespace orchard::base::flag::internal
