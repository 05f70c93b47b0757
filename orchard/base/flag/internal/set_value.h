// Setting a flag's value from a command-line text, with an exception that a
// type's own parse function throws taken as its refusal of the text.
#pragma once

#include <string_view>

#include "orchard/base/flag/value.h"
#include "orchard/platform/errors/errors.h"

namespace orchard::base::flag::internal {

// value.Set(text), except that a std::exception escaping it (from a parse
// function of a program's own type, say) comes back as an error carrying
// its what(), which the parser reports as it reports any refused text. A
// panic is no refusal and goes on its way, as does an exception of any
// other type. The catching lives here, in a file of the library built with
// exceptions, so that programs built without them still get it.
platform::errors::Error SetValue(Value& value, std::string_view text);

}  // namespace orchard::base::flag::internal
