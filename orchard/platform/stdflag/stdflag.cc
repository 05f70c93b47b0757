/*
 * Keeps the declared flags in one map by name, which Var fills and VisitAll reads, beside a mark
 * that Parse sets and Parsed reports.
 */
#include "orchard/platform/stdflag/stdflag.h"

#include <utility>

#include "orchard/platform/panic/panic.h"
#include "orchard/platform/stdflag/internal/registry.h"

namespace orchard::platform::stdflag {

using internal::Registry;
using internal::TheRegistry;

namespace internal {

Registry& TheRegistry() {
  // Held by a pointer that is never deleted, so destructors that run at exit can still reach the
  // flags.
  static Registry* const kRegistry = new Registry();
  return *kRegistry;
}

}  // namespace internal

void Var(std::shared_ptr<Value> value, const std::string& name, const std::string& usage) {
  Registry& registry = TheRegistry();
  if (registry.flags.contains(name)) panic::Raise("stdflag: flag redefined: " + name);
  // Must come before the std::move below, which leaves `value` null.
  std::string def_value = value->String();
  registry.flags.emplace(name, Flag{name, usage, std::move(value), std::move(def_value)});
}

void VisitAll(const std::function<void(const Flag&)>& fn) {
  // Copies of the flags, sharing their value objects: a Set made by fn changes the real flag,
  // while a flag it declares changes only the map.
  std::vector<Flag> snapshot;
  for (const auto& [name, flag] : TheRegistry().flags) snapshot.push_back(flag);
  for (const Flag& flag : snapshot) fn(flag);
}

bool Parsed() { return TheRegistry().parsed; }

void Parse() { TheRegistry().parsed = true; }

}  // namespace orchard::platform::stdflag
