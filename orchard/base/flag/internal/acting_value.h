// The common part of the library's flags whose setting acts beyond storing
// a value (-flagfile reads a file, -fromenv and -tryfromenv read the
// environment). Such a flag never changes the set that parses it: it says
// what is to happen (arguments to parse next, values to set) and the
// parser does it, through the one path by which every value is set, under
// one budget for the whole parse.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "orchard/base/flag/value.h"
#include "orchard/platform/errors/errors.h"

namespace orchard::base::flag::internal {

// A flag file as read during one parse, and the file whose argument named
// it: the chain of including files, which a loop would revisit.
struct FlagFileSource {
  std::string path;  // as opened
  dev_t device = 0;
  ino_t inode = 0;
  std::shared_ptr<const FlagFileSource> parent;  // null: named outside any file
  std::size_t depth = 1;                         // 1 for a file named outside any file
};

// Where an argument or a value came from.
struct Origin {
  // The flag file of the argument, or of the -fromenv argument that read
  // `variable`; null for the command line.
  std::shared_ptr<const FlagFileSource> file;
  std::size_t line = 0;  // the argument's line in `file`
  std::string variable;  // the environment variable of a value, else ""

  // "PATH:LINE" for an argument of a flag file, "" otherwise.
  std::string Where() const;
};

// What one parse has spent on flag files, across every route (the command
// line, nested files, the environment). See flag_file.h for the limits.
struct ParseBudget {
  std::size_t bytes = 0;  // read from flag files
  std::size_t args = 0;   // arguments taken from flag files
  std::size_t opens = 0;  // flag files opened
};

// One value that an acting flag read for another flag: -fromenv reads
// FLAGS_NAME for NAME.
struct Setting {
  std::string name;                 // the flag to set
  std::optional<std::string> text;  // its value; none: only check the name
  std::string variable;             // the environment variable that held it
};

// What setting an acting flag asks the parser to do: parse `args` (from
// `file`, line `lines[i]` each) next, where the flag stands, ending with
// the file; or set the flags that `names` stand for one at a time, in
// their order, each read through ActingValue::Read only when the one
// before it is set and any file it named is parsed. So a value is held
// only while it is set, however often the list repeats a name.
struct Action {
  std::shared_ptr<const FlagFileSource> file;
  std::vector<std::string> args;
  std::vector<std::uint32_t> lines;
  std::vector<std::string> names;
};

// A flag value that acts when parsing sets it and shows the last text it
// was given. A subclass acts in Act and records the text with Show. A
// testing component that restores flags after a test puts back the shown
// text only: it must not read files or the environment again.
class ActingValue : public Value {
 public:
  // Says in `*action` what setting the flag to `text`, which came from
  // `origin`, is to do, spending from `budget`; returns why it cannot.
  virtual platform::errors::Error Act(std::string_view text, const Origin& origin,
                                      ParseBudget& budget, Action* action) = 0;

  // Reads into `*setting` the value that `name`, one of the names Act put
  // in an action, stands for; returns why it cannot, which ends the list
  // (after the parser has checked the flag `setting->name`, when it is
  // filled in). Only a flag whose Act lists names needs it.
  virtual platform::errors::Error Read(const std::string& name, Setting* setting) const;

  // Only parsing sets such a flag, through Act.
  platform::errors::Error Set(std::string_view /*text*/) final {
    return platform::errors::New("set only by parsing a command line");
  }
  DynamicValue Get() const override { return shown_; }
  std::string String() const override { return shown_; }

 protected:
  // Makes `text` what the flag shows.
  void Show(std::string text) { shown_ = std::move(text); }

 private:
  ActingValue* Acting() override { return this; }
  bool Restore(const DynamicValue& saved) override {
    const std::string* text = std::get_if<std::string>(&saved);
    if (text == nullptr) return false;
    shown_ = *text;
    return true;
  }

  std::string shown_;
};

// Whether this start may not read what the invoking user controls (flag
// files, the environment): a privileged start, as
// platform::process::Privileged says, unless a test has put another answer
// in its place (testing_support/privileged.h).
bool PrivilegedStart();

}  // namespace orchard::base::flag::internal
