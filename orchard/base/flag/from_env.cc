#include "orchard/base/flag/from_env.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "orchard/base/flag/internal/acting_value.h"
#include "orchard/base/flag/internal/state.h"
#include "orchard/platform/callstack/callstack.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/platform/strconv/strconv.h"

namespace orchard::base::flag {
namespace {

using platform::errors::Error;

// The value of -fromenv (`must_be_set`) or -tryfromenv: setting it sets the
// named flags of the set from the environment. It shows the last list
// given.
class FromEnvValue final : public internal::ActingValue {
 public:
  FromEnvValue(FlagSet* set, bool must_be_set) : set_(set), must_be_set_(must_be_set) {}

  Error Set(std::string_view text) override {
    Show(std::string(text));
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = std::min(text.find(',', start), text.size());
      std::string_view name = text.substr(start, end - start);
      start = end + 1;
      if (name.empty()) continue;
      if (Error err = SetFromEnv(std::string(name))) return err;
    }
    return {};
  }
  std::optional<std::string> TypeDescription() const override {
    return "comma delimited string";
  }

 private:
  Error SetFromEnv(const std::string& name) const {
    if (name == "fromenv" || name == "tryfromenv") {
      return platform::errors::Errorf("-{} cannot be set from the environment", name);
    }
    const FlagMap& formal = internal::FlagSetAccess::Formal(*set_);
    auto found = formal.find(name);
    if (found == formal.end()) return platform::errors::Errorf("flag -{} is not defined", name);
    const std::string variable = "FLAGS_" + name;
    const char* text = std::getenv(variable.c_str());
    if (text == nullptr) {
      if (!must_be_set_) return {};
      return platform::errors::Errorf("{} is not set", variable);
    }
    std::shared_ptr<Flag> flag = found->second;
    if (Error err = flag->value->Set(text)) {
      return platform::errors::Errorf("{}: invalid value {} for flag -{}: {}", variable,
                                      platform::strconv::Quote(text), name, err.Message());
    }
    internal::FlagSetAccess::MarkSet(*set_, std::move(flag));
    return {};
  }

  FlagSet* set_;
  bool must_be_set_;
};

}  // namespace

void EnableFromEnv(FlagSet& set) {
  // Named as the library's own code, so the flags record the library's
  // import path, as undefok does.
  platform::callstack::Frame frame("orchard/base/flag.EnableFromEnv");
  platform::callstack::Frame declaring("orchard/base/flag.declareSource");
  set.DeclareFlag(std::make_shared<FromEnvValue>(&set, true), "fromenv",
                  "comma-separated list of flags to set from the environment variables "
                  "FLAGS_<name>, each of which must be set");
  set.DeclareFlag(std::make_shared<FromEnvValue>(&set, false), "tryfromenv",
                  "comma-separated list of flags to set from the environment variables "
                  "FLAGS_<name> that are set");
}

}  // namespace orchard::base::flag
