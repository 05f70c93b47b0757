// A temporary entry for varnlet: reads -a NAME and -b N and runs the
// scenario. The flag library and the start-up sequence replace it.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/io/io.h"
#include "platform/process/process.h"
#include "tools/varnlet/dispatch.h"

namespace {

constexpr int kUsageExitStatus = 2;

[[noreturn]] void UsageError(std::string_view what) {
  std::string line = "varnlet: ";
  line.append(what);
  line += "\nusage: varnlet [-a NAME] [-b N]\n";
  (void)orchard::platform::io::Stderr().Write(line);
  orchard::platform::process::Exit(kUsageExitStatus);
}

bool ParseInt(std::string_view text, std::int64_t& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

}  // namespace

int main(int argc, char** argv) {
  std::string a;
  std::int64_t b = 0;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.starts_with("--")) arg.remove_prefix(1);
    std::string_view name = arg;
    std::string_view value;
    bool has_value = false;
    if (const auto eq = arg.find('='); eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      has_value = true;
    }
    if (name != "-a" && name != "-b") UsageError("unknown argument " + std::string(argv[i]));
    if (!has_value) {
      if (i + 1 == argc) UsageError("missing value for " + std::string(name));
      value = argv[++i];
    }
    if (name == "-a") {
      a = value;
    } else if (!ParseInt(value, b)) {
      UsageError("invalid value for -b: " + std::string(value));
    }
  }
  orchard::tools::varnlet::Dispatch(a, b);
  return 0;
}
