// Restoring the build stamps between tests: their texts, and whether
// InitPackage has run.
#pragma once

#include <string>
#include <vector>

#include "orchard/base/build/internal/stamps.h"
#include "orchard/testkit/restore.h"

namespace orchard::base::build::testing_support {

// The text of every stamp, in the order of build.h's declarations.
std::vector<std::string> StampTexts();

// Gives every stamp its text from `texts`, as StampTexts returned them.
// Main thread only, with no reader of the stamps running.
void SetStampTexts(std::vector<std::string> texts);

// Restores the texts of the sixteen stamps.
using StampsRestore = testkit::Restore<&StampTexts, &SetStampTexts>;

// Restores whether InitPackage has run, so that it gives the defaults again.
using InitPackageRestore = testkit::Restore<&internal::InitPackageRan>;

}  // namespace orchard::base::build::testing_support
