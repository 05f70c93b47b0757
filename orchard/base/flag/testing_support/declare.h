// Declaring flags as a given package would, for the tests of the flag
// library: a flag records the package of the code that declared it, which
// the library reads from the call stack.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "orchard/base/flag/flag.h"
#include "orchard/platform/callstack/callstack.h"

namespace orchard::base::flag::testing_support {

// Runs `declare` (a package-level declaration such as String, or anything
// that makes one) below a frame named `caller`, the function that calls the
// declaration ("main.init" for the initialisation of the package "main",
// whose flags are the program's own), and returns what it returns.
// `caller` must stay valid while `declare` runs.
template <typename Fn>
auto DeclareAs(std::string_view caller, Fn&& declare) {
  platform::callstack::Frame caller_frame(caller);
  return std::forward<Fn>(declare)();
}

// Declares `value` as flag `name` into `set` the way a package-level
// declaration called from `caller` would: FlagSet::DeclareFlag below a
// frame standing for the declaration, below a frame named `caller`.
inline void DeclareAs(std::string_view caller, FlagSet& set, std::shared_ptr<Value> value,
                      const std::string& name, const std::string& usage) {
  DeclareAs(caller, [&] {
    platform::callstack::Frame declaration("orchard/base/flag.String");
    set.DeclareFlag(std::move(value), name, usage);
  });
}

}  // namespace orchard::base::flag::testing_support
