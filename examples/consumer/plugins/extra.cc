// Nothing in the program calls into this file: only its flag, declared
// while the program initialises, makes it part of the program.
#include <string>

#include "orchard/base/flag/flag.h"

namespace plugins {
namespace {

[[maybe_unused]] std::string* extra_mode =
    orchard::base::flag::String("extra_mode", "off", "how the extra plugin runs");

}  // namespace
}  // namespace plugins
