// A program built without run-time type information (-fno-rtti), as some
// tools are, that declares a flag of a type of its own with flag::Var. The
// program's type then has no type information at all, so the flag library
// must learn everything about the value (whether it is boolean, its type
// description, how listings show its default) from the value's own virtual
// members. Prints "size=SIZE" once the command line is parsed.
#include <string>
#include <string_view>

#include "orchard/base/flag/flag.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/platform/io/io.h"

namespace {

namespace flag = orchard::base::flag;
using orchard::platform::errors::Error;

enum class Size { kSmall, kLarge };

Error ParseSize(std::string_view text, Size* out) {
  if (text == "small") {
    *out = Size::kSmall;
  } else if (text == "large") {
    *out = Size::kLarge;
  } else {
    return orchard::platform::errors::New("want small or large");
  }
  return {};
}

std::string FormatSize(const Size& size) { return size == Size::kLarge ? "large" : "small"; }

Size* const kSizeFlag = flag::Var("size", Size::kSmall, "small or large",
                                  flag::Conversions<Size>{"size", ParseSize, FormatSize});

}  // namespace

int main() {
  flag::Parse();
  (void)orchard::platform::io::Stdout().Write("size=" + FormatSize(*kSizeFlag) + "\n");
  return 0;
}
