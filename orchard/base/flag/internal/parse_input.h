// What a parse reads besides its own argument list: the arguments of the
// flag files it opened, innermost last, and the budget they spend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orchard/base/flag/internal/acting_value.h"

namespace orchard::base::flag::internal {

// The arguments of one flag file, parsed before anything after the
// -flagfile that named it.
struct FileFrame {
  std::shared_ptr<const FlagFileSource> file;
  std::vector<std::string> args;
  std::vector<std::uint32_t> lines;  // the line of each argument
  std::size_t next = 0;              // the next argument to take
};

struct ParseInput {
  std::vector<FileFrame> frames;  // innermost last
  ParseBudget budget;

  // Drops the files whose arguments are all taken, then returns the
  // innermost one with an argument left, or nullptr when none has.
  FileFrame* Top() {
    while (!frames.empty() && frames.back().next >= frames.back().args.size()) frames.pop_back();
    return frames.empty() ? nullptr : &frames.back();
  }
};

}  // namespace orchard::base::flag::internal
