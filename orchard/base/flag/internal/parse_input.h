// What a parse reads besides its own argument list: the arguments of the
// flag files it opened, innermost last, and the budget they spend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/internal/acting_value.h"

namespace orchard::base::flag::internal {

// The arguments of one flag file, parsed before anything after the
// -flagfile that named it; or the names that an acting flag (-fromenv)
// listed, each set before anything after it.
struct FileFrame {
  std::shared_ptr<const FlagFileSource> file;
  std::vector<std::string> args;
  std::vector<std::uint32_t> lines;  // the line of each argument
  std::size_t next = 0;              // the next argument to take

  std::shared_ptr<Flag> lister;  // the flag that listed `names`
  std::string list;              // the text it was given
  Origin origin;                 // where its argument stood
  std::vector<std::string> names;
  std::size_t next_name = 0;  // the next name to set

  // Whether everything in the frame is taken.
  bool Done() const { return next >= args.size() && next_name >= names.size(); }
};

struct ParseInput {
  std::vector<FileFrame> frames;  // innermost last
  ParseBudget budget;
  // For each undefined name of the set, in order, where it stood: "PATH:LINE"
  // in a flag file, "" on the command line.
  std::vector<std::string> undefined_places;
  // Where each flag set from elsewhere than the command line took its
  // value (relation_checks.h).
  std::map<std::string, std::string> places;

  // Drops the frames whose contents are all taken, then returns the
  // innermost one with something left, or nullptr when none has.
  FileFrame* Top() {
    while (!frames.empty() && frames.back().Done()) frames.pop_back();
    return frames.empty() ? nullptr : &frames.back();
  }
};

}  // namespace orchard::base::flag::internal
