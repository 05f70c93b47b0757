// What the fuzz targets share: stopping on a failed property, showing bytes
// readably, and splitting an input into texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orchard::fuzz {

// Writes "property failed: WHAT" and `details` to standard error in one write
// and aborts, so that libFuzzer keeps the input that broke the property.
// Safe from any thread.
[[noreturn]] void Fail(std::string_view what, std::string_view details);

// `bytes` in double quotes, printable ASCII as it is and every other byte as
// \xhh, for failure reports. Independent of the library's own quoting, which
// is one of the things under test.
std::string Shown(std::string_view bytes);

// The pieces of `data` between NUL bytes, in order: n NUL bytes give n + 1
// pieces, the empty input one empty piece.
std::vector<std::string> SplitAtNul(std::string_view data);

}  // namespace orchard::fuzz

// Checks a property; on failure reports the condition and `details` (a text
// expression, evaluated only then) and aborts.
#define FUZZ_CHECK(cond, details)                         \
  do {                                                    \
    if (!(cond)) ::orchard::fuzz::Fail(#cond, (details)); \
  } while (0)
