#include "color.h"

#include <string>

namespace greet {

orchard::platform::errors::Error ColorValue::Set(std::string_view text) {
  if (text == "plain") {
    *color_ = Color::kPlain;
  } else if (text == "red") {
    *color_ = Color::kRed;
  } else if (text == "green") {
    *color_ = Color::kGreen;
  } else {
    return orchard::platform::errors::New("want plain, red or green, not \"" +
                                          std::string(text) + "\"");
  }
  return {};
}

std::string ColorValue::String() const {
  switch (*color_) {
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
  return "";
}

}  // namespace greet
