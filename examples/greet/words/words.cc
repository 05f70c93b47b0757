#include "words/words.h"

#include <string>

#include "orchard/base/flag/flag.h"

namespace words {
namespace {

// Declared by this library, so it belongs to the package that the build
// names for this file's target ("acme/words"): -helpfull and -helpxml show
// it, while -help keeps to the program's own flags.
std::string* greeting = orchard::base::flag::String("greeting", "Hello", "the word to greet with");

}  // namespace

const std::string& Greeting() { return *greeting; }

}  // namespace words
