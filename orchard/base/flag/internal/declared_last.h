// The flag declared last into any set, which flag::Checked and
// flag::Required, written around a declaration, attach to.
#pragma once

#include <memory>

#include "orchard/base/flag/flag.h"

namespace orchard::base::flag::internal {

// Records `flag`, about to enter `set`, as the flag declared last. Called
// by FlagSet::DeclareFlag.
void NoteDeclared(FlagSet& set, const std::shared_ptr<Flag>& flag);

// The flag declared last and its set; a null flag when none is declared
// or it is gone. Main thread only.
struct DeclaredLast {
  FlagSet* set = nullptr;
  std::shared_ptr<Flag> flag;
};
DeclaredLast LastDeclared();

}  // namespace orchard::base::flag::internal
