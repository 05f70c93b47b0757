// Errors with a formatted message, for code that formats with {fmt}.
//
// Kept apart from errors.h so that only the files that include this one see
// {fmt}: a program that includes the libraries' other headers keeps every
// name it declares (a `fmt` of its own included) unambiguous.
#pragma once

#include <fmt/format.h>

#include <utility>

#include "orchard/platform/errors/errors.h"

namespace orchard::platform::errors {

// Returns a new error whose message is `format` applied to `args` ({fmt}
// syntax); every call a new identity.
template <typename... Args>
Error Errorf(fmt::format_string<Args...> format, Args&&... args) {
  return New(fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace orchard::platform::errors
