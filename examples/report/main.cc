// report: prints the size of what -of names, as much of it as -detail asks
// for; its flags may come from flag files and the environment too. Built
// without run-time type information and without exceptions.
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>

#include "core/core.h"
#include "orchard/base/flag/checked.h"
#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/flag_file.h"
#include "orchard/base/flag/from_env.h"
#include "orchard/base/grove/grove.h"
#include "orchard/platform/errors/errors.h"

namespace flag = orchard::base::flag;

namespace {

// How much to print: a flag type of the program's own.
enum class Detail { kSummary, kFull };

orchard::platform::errors::Error ParseDetail(std::string_view text, Detail* detail) {
  if (text == "summary") {
    *detail = Detail::kSummary;
  } else if (text == "full") {
    *detail = Detail::kFull;
  } else {
    return orchard::platform::errors::New("want summary or full");
  }
  return {};
}

std::string FormatDetail(const Detail& detail) {
  return detail == Detail::kFull ? "full" : "summary";
}

Detail* detail = flag::Var("detail", Detail::kSummary, "summary or full",
                           flag::Conversions<Detail>{"detail", ParseDetail, FormatDetail});

// What to report on: a name, not a path, which the command line (or a flag
// file, or the environment) must give.
std::string* of = flag::Required(flag::Checked(
    flag::String("of", "", "what to report on"),
    flag::Check<std::string>{
        .holds = [](const std::string& name) { return name.find('/') == std::string::npos; },
        .want = "want a name, not a path"}));

}  // namespace

int main() {
  flag::EnableFlagFiles();
  flag::EnableFromEnv();
  orchard::base::grove::Init();
  std::cout << *of << "\n" << core::Line("total", 3 * 1024 * 1024) << "\n";
  if (*detail == Detail::kFull) {
    std::cout << core::Line("logs", 2 * 1024 * 1024) << "\n"
              << core::Line("cache", 1024 * 1024) << "\n";
  }
  return 0;
}
