#include "orchard/base/flag/flag_file.h"

#include <memory>
#include <string>
#include <utility>

#include "orchard/base/flag/internal/acting_value.h"
#include "orchard/base/flag/internal/flag_file_reader.h"
#include "orchard/platform/callstack/callstack.h"
#include "orchard/platform/errors/errors.h"

namespace orchard::base::flag {
namespace {

// `path` as seen from the folder of the file `from` (the current folder
// when there is none, or `path` is absolute).
std::string Resolve(const internal::FlagFileSource* from, const std::string& path) {
  if (from == nullptr || path.starts_with('/')) return path;
  std::size_t slash = from->path.rfind('/');
  return slash == std::string::npos ? path : from->path.substr(0, slash + 1) + path;
}

// The file whose folder a relative path is taken from: the file that holds
// the argument; none for a path from the command line or the environment.
const internal::FlagFileSource* From(const internal::Origin& origin) {
  return origin.variable.empty() ? origin.file.get() : nullptr;
}

// The value of -flagfile: setting it reads the file, whose arguments the
// parser takes next. It shows the last file named.
class FlagFileValue final : public internal::ActingValue {
 public:
  platform::errors::Error Act(std::string_view text, const internal::Origin& origin,
                              internal::ParseBudget& budget, internal::Action* action) override {
    std::string path(text);
    if (internal::PrivilegedStart()) {
      return platform::errors::New(
          "flag files are not read in a privileged start (set-user-id, set-group-id or file "
          "capabilities)");
    }
    if (platform::errors::Error err =
            internal::ReadFlagFile(Resolve(From(origin), path), origin.file, budget, action)) {
      return err;
    }
    Show(std::move(path));
    return {};
  }
  std::optional<std::string> TypeDescription() const override { return "string"; }
  bool ListsDefaultQuoted() const override { return true; }
};

}  // namespace

void EnableFlagFiles(FlagSet& set) {
  // Named as the library's own code, so the flag records the library's
  // import path, as undefok does.
  platform::callstack::Frame frame("orchard/base/flag.EnableFlagFiles");
  platform::callstack::Frame declaring("orchard/base/flag.declareSource");
  set.DeclareFlag(std::make_shared<FlagFileValue>(), "flagfile",
                  "read more arguments from this file, one a line (# starts a comment line); "
                  "they are parsed as if they stood here");
}

}  // namespace orchard::base::flag
