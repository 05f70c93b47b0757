#include "orchard/base/flag/internal/set_value.h"

#include <exception>

#include "orchard/platform/panic/panic.h"

namespace orchard::base::flag::internal {

// Turns a std::exception thrown by a value's Set into a returned error.
platform::errors::Error SetValue(Value& value, std::string_view text) {
  try {
    return value.Set(text);
  } catch (const platform::panic::Panic&) {
    // Must stand before the std::exception handler, which would swallow a panic type derived from
    // it.
    throw;
  } catch (const std::exception& e) {
    return platform::errors::New(e.what());
  }
}

}  // namespace orchard::base::flag::internal
