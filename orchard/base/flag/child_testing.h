// Test support for the flag library: running code that may end the process
// in a child process (from the testing library), and declaring flags as a
// given package would.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "orchard/base/flag/flag.h"
#include "orchard/platform/callstack/callstack.h"
#include "orchard/platform/testkit/child.h"

namespace orchard::base::flag::testing_support {

// Running code that may end the process in a child: the testing library's.
using platform::testkit::ChildResult;
using platform::testkit::kChildReturned;
using platform::testkit::RunInChild;

// Declares `value` as flag `name` into `set` the way a package-level
// declaration called from function `caller` (a qualified name such as
// "main.init", which gives the import path "main") would. `caller` must stay
// valid while the call runs (a literal).
inline void DeclareAs(std::string_view caller, FlagSet& set, std::shared_ptr<Value> value,
                      const std::string& name, const std::string& usage) {
  platform::callstack::Frame caller_frame(caller);
  platform::callstack::Frame declaration("orchard/base/flag.String");
  set.DeclareFlag(std::move(value), name, usage);
}

}  // namespace orchard::base::flag::testing_support
