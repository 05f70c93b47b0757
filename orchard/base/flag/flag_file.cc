#include "orchard/base/flag/flag_file.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "orchard/base/flag/internal/acting_value.h"
#include "orchard/base/flag/internal/flag_file_reader.h"
#include "orchard/base/flag/internal/state.h"
#include "orchard/platform/callstack/callstack.h"
#include "orchard/platform/strconv/strconv.h"

namespace orchard::base::flag {
namespace {

// The value of -flagfile: setting it reads the file and puts its arguments
// next in the set's command line. It shows the last file read.
class FlagFileValue final : public internal::ActingValue {
 public:
  explicit FlagFileValue(FlagSet* set) : set_(set) {}

  platform::errors::Error Set(std::string_view text) override {
    std::vector<std::string> args;
    std::string path(text);
    if (platform::errors::Error err = internal::ReadFlagFile(path, &args)) return err;
    internal::FlagSetAccess::InsertArgs(*set_, std::move(args));
    Show(std::move(path));
    return {};
  }
  std::optional<std::string> TypeDescription() const override { return "string"; }
  bool ListsDefaultQuoted() const override { return true; }

 private:
  FlagSet* set_;
};

}  // namespace

void EnableFlagFiles(FlagSet& set) {
  // Named as the library's own code, so the flag records the library's
  // import path, as undefok does.
  platform::callstack::Frame frame("orchard/base/flag.EnableFlagFiles");
  platform::callstack::Frame declaring("orchard/base/flag.declareSource");
  set.DeclareFlag(std::make_shared<FlagFileValue>(&set), "flagfile",
                  "read more arguments from this file, one a line (# starts a comment line); "
                  "they are parsed as if they stood here");
}

}  // namespace orchard::base::flag
