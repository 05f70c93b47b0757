/*
 * Converts colour names to Color values and back, and to terminal escapes; a new colour needs a
 * branch in all three functions.
 */
#include "color.h"

#include <string>

namespace greet {

orchard::platform::errors::Error ParseColor(std::string_view text, Color* color) {
  if (text == "plain") {
    *color = Color::kPlain;
  } else if (text == "red") {
    *color = Color::kRed;
  } else if (text == "green") {
    *color = Color::kGreen;
  } else {
    // Matching is exact, so "Red" or empty text lands here, and *color keeps its old value.
    return orchard::platform::errors::New("want plain, red or green");
  }
  return {};
}

std::string FormatColor(const Color& color) {
  switch (color) {
    case Color::kPlain:
      return "plain";
    case Color::kRed:
      return "red";
    case Color::kGreen:
      return "green";
  }
  return "plain";
}

std::string_view Escape(Color color) {
  switch (color) {
    case Color::kPlain:
      return "";
    case Color::kRed:
      return "\033[31m";
    case Color::kGreen:
      return "\033[32m";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

}  // namespace greet
