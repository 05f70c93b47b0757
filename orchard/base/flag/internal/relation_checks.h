// The library's side of relations.h: judging a flag's rules across flags
// after parsing.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "orchard/base/flag/flag.h"

namespace orchard::base::flag::internal {

// Where the parse took the value of each flag it set other than from the
// command line, by flag name: "PATH:LINE" of a flag file's argument, or the
// environment variable's name.
using Places = std::map<std::string, std::string>;

// `piece` after the places (`places`, "" for none) of those of `names` that
// the parse set from elsewhere than the command line, as "P1, P2: PIECE";
// `piece` itself when all came from the command line.
std::string Placed(const Places& places, const std::vector<std::string>& names,
                   const std::string& piece);

// The rules held by `flag`'s record that the parse of `set` broke, each as
// the piece the one message after parsing shows ("-a excludes -b", with
// Placed's prefix), in the order they were made; empty when all hold.
std::vector<std::string> BrokenRelations(const FlagSet& set, const Flag& flag,
                                         const Places& places);

}  // namespace orchard::base::flag::internal
