// What the file layer's two test binaries share: the expected error texts,
// and a fixed run of operations whose outcomes do not depend on whether a
// hook allows them.
#pragma once

#include <string>

namespace orchard::platform::fs::testing_support {

// The text of the error "OP PATH: REASON" for a system call that failed with
// `err`, as the file layer reports it.
std::string ErrorText(const std::string& op, const std::string& path, int err);

// Runs a fixed sequence of opens and removals in `dir` (which must be empty)
// and checks every result and its effect on the file system with GoogleTest
// expectations. Passes both with no hook installed and with a hook that
// allows everything.
void ExpectOrdinaryBehaviour(const std::string& dir);

}  // namespace orchard::platform::fs::testing_support
