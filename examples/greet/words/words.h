// A library package of the greet example: the word a greeting starts with.
#pragma once

#include <string>

namespace words {

// The greeting word, from the flag -greeting of this package.
const std::string& Greeting();

}  // namespace words
