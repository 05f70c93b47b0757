// Test support: environment variables set for the length of a scope.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace orchard::base::flag::testing_support {

// Sets each variable of `vars` to its value, or unsets it for none, and
// puts back what was there before when destroyed. Main thread only.
class ScopedEnv {
 public:
  explicit ScopedEnv(const std::map<std::string, std::optional<std::string>>& vars);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace orchard::base::flag::testing_support
