// Testing code that ends the process, such as a help request, without
// ending the test.
#pragma once

#include <functional>
#include <optional>

namespace orchard::base::flag_testing {

// Runs `fn`. When it would end the process through the libraries' exit (a
// help request, a bad flag of a set that exits on errors, -only_check_args),
// the process goes on instead: the exit unwinds out of `fn` as an exception,
// and CatchExit returns the exit status. Returns nothing when `fn` returns.
// What `fn` wrote before it stopped stays written. Other exceptions pass
// through; code in `fn` that catches every exception (catch (...)) may catch
// the exit too. Main thread only, while no other thread may end the process;
// calls nest.
std::optional<int> CatchExit(const std::function<void()>& fn);

}  // namespace orchard::base::flag_testing
