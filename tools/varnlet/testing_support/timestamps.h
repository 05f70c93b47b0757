// The tool's lines with their timestamps masked, for tests whose
// comparisons do not depend on the clock.
#pragma once

#include <string>
#include <string_view>

namespace tools::varnlet::testing_support {

// `text` with the value of every "timestamp" member that is a well-formed
// RFC 3339 text with whole seconds replaced by "TS"; other values are left
// alone, so a malformed timestamp shows in a comparison.
std::string MaskTimestamps(std::string_view text);

}  // namespace tools::varnlet::testing_support
