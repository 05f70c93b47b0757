/*
 * Changes environment variables for a scope; one helper serves both directions, setting a variable
 * that has a value and unsetting one that has none.
 */
#include "orchard/base/flag/testing_support/env.h"

#include <cstdlib>

namespace orchard::base::flag::testing_support {
namespace {

void Put(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

}  // namespace

ScopedEnv::ScopedEnv(const std::map<std::string, std::optional<std::string>>& vars) {
  for (const auto& [name, value] : vars) {
    const char* old = std::getenv(name.c_str());
    // The old text is copied before Put, which may invalidate getenv's pointer. A variable that
    // was unset is saved as none, so it is later unset rather than left empty.
    saved_[name] = old == nullptr ? std::nullopt : std::optional<std::string>(old);
    Put(name, value);
  }
}

ScopedEnv::~ScopedEnv() {
  for (const auto& [name, value] : saved_) Put(name, value);
}

}  // namespace orchard::base::flag::testing_support
