#include "orchard/platform/stdflag/stdflag.h"

#include <map>
#include <utility>

#include "orchard/platform/panic/panic.h"

namespace orchard::platform::stdflag {
namespace {

struct Registry {
  std::map<std::string, Flag> flags;  // std::string orders names byte by byte
  bool parsed = false;
};

// Created on first use and never destroyed.
Registry& TheRegistry() {
  static Registry* const kRegistry = new Registry();
  return *kRegistry;
}

}  // namespace

void Var(std::shared_ptr<Value> value, const std::string& name, const std::string& usage) {
  Registry& registry = TheRegistry();
  if (registry.flags.contains(name)) panic::Raise("stdflag: flag redefined: " + name);
  std::string def_value = value->String();
  registry.flags.emplace(name, Flag{name, usage, std::move(value), std::move(def_value)});
}

void VisitAll(const std::function<void(const Flag&)>& fn) {
  std::vector<Flag> snapshot;
  for (const auto& [name, flag] : TheRegistry().flags) snapshot.push_back(flag);
  for (const Flag& flag : snapshot) fn(flag);
}

bool Parsed() { return TheRegistry().parsed; }

void Parse() { TheRegistry().parsed = true; }

RegistrySaver::RegistrySaver() : parsed_(TheRegistry().parsed) {
  for (const auto& [name, flag] : TheRegistry().flags) {
    flags_.emplace_back(flag, flag.value->String());
  }
}

RegistrySaver::~RegistrySaver() {
  Registry& registry = TheRegistry();
  registry.flags.clear();
  for (auto& [flag, text] : flags_) {
    // The text came from the value itself, so it parses back.
    if (flag.value->String() != text) (void)flag.value->Set(text);
    registry.flags.emplace(flag.name, std::move(flag));
  }
  registry.parsed = parsed_;
}

}  // namespace orchard::platform::stdflag
