#include "orchard/base/flag/from_env.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "orchard/base/flag/internal/acting_value.h"
#include "orchard/platform/callstack/callstack.h"
#include "orchard/platform/errors/errorf.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/platform/strconv/strconv.h"

namespace orchard::base::flag {
namespace {

using platform::errors::Error;

constexpr std::string_view kBlanks = " \t\r\n\v\f";

std::string_view Trim(std::string_view name) {
  std::size_t first = name.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return name.substr(first, name.find_last_not_of(kBlanks) - first + 1);
}

// The value of -fromenv (`must_be_set`) or -tryfromenv: setting it reads
// the named variables, whose values the parser sets. It shows the last
// list given.
class FromEnvValue final : public internal::ActingValue {
 public:
  explicit FromEnvValue(bool must_be_set) : must_be_set_(must_be_set) {}

  Error Act(std::string_view text, const internal::Origin& /*origin*/,
            internal::ParseBudget& /*budget*/, internal::Action* action) override {
    if (internal::PrivilegedStart()) {
      return platform::errors::New(
          "the environment is not read in a privileged start (set-user-id, set-group-id or file "
          "capabilities)");
    }
    Show(std::string(text));
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = std::min(text.find(',', start), text.size());
      std::string_view name = Trim(text.substr(start, end - start));
      start = end + 1;
      if (!name.empty()) action->names.emplace_back(name);
    }
    return {};
  }
  std::optional<std::string> TypeDescription() const override {
    return "comma delimited string";
  }

  // Reads FLAGS_NAME when the parser reaches NAME in the list, so that one
  // value at a time is held.
  Error Read(const std::string& name, internal::Setting* setting) const override {
    if (name == "fromenv" || name == "tryfromenv") {
      return platform::errors::Errorf("-{} cannot be set from the environment", name);
    }
    std::string variable = "FLAGS_" + name;
    const char* text = std::getenv(variable.c_str());
    // The name is still the parser's to check when the variable is unset,
    // before this refusal.
    *setting = {.name = name,
                .text = text == nullptr ? std::nullopt : std::optional<std::string>(text),
                .variable = variable};
    if (text == nullptr && must_be_set_) {
      return platform::errors::Errorf("{} is not set", platform::strconv::QuoteIfNeeded(variable));
    }
    return {};
  }

 private:
  bool must_be_set_;
};

}  // namespace

void EnableFromEnv(FlagSet& set) {
  // Named as the library's own code, so the flags record the library's
  // import path, as undefok does.
  platform::callstack::Frame frame("orchard/base/flag.EnableFromEnv");
  platform::callstack::Frame declaring("orchard/base/flag.declareSource");
  set.DeclareFlag(std::make_shared<FromEnvValue>(true), "fromenv",
                  "comma-separated list of flags to set from the environment variables "
                  "FLAGS_<name>, each of which must be set");
  set.DeclareFlag(std::make_shared<FromEnvValue>(false), "tryfromenv",
                  "comma-separated list of flags to set from the environment variables "
                  "FLAGS_<name> that are set");
}

}  // namespace orchard::base::flag
