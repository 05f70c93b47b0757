// greet: greets someone, as often and in the colour its flags ask.
#include <cstdint>
#include <iostream>
#include <string>

#include "color.h"
#include "orchard/base/flag/flag.h"
#include "orchard/base/grove/grove.h"
#include "words/words.h"

namespace flag = orchard::base::flag;

namespace {

// Flags of the program's own files: -help lists them.
std::string* name = flag::String("name", "world", "who to greet");
std::int64_t* times = flag::Int("times", 1, "how many greetings");

// A flag with a value type of the program's own (color.h).
greet::Color* color =
    flag::Var("color", greet::Color::kPlain, "plain, red or green", greet::kColorFlag);

}  // namespace

int main() {
  // Parses the command line (a bad flag or a help request ends the program
  // here) and runs the start-up functions of the libraries.
  orchard::base::grove::Init();
  const std::string_view reset = *color == greet::Color::kPlain ? "" : "\033[0m";
  for (std::int64_t i = 0; i < *times; ++i) {
    std::cout << greet::Escape(*color) << words::Greeting() << ", " << *name << "!" << reset
              << "\n";
  }
  return 0;
}
