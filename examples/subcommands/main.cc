// notes: a tool with subcommands, each with a flag set of its own.
//
//   notes [-verbose] add -text=TEXT [-tag=TAG]
//   notes [-verbose] list [-limit=N]
//
// The program's own flags come before the subcommand; grove::Init parses
// them and leaves the rest of the command line in CommandLine().Args().
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "orchard/base/flag/flag.h"
#include "orchard/base/grove/grove.h"

namespace flag = orchard::base::flag;

namespace {

bool* verbose = flag::Bool("verbose", false, "say what is done");

int Add(const std::vector<std::string>& args) {
  // Exits with status 2 after its message and listing on a bad argument.
  auto set = flag::NewFlagSet("notes add", flag::ErrorHandling::kOnErrorExit);
  // Typed declarations on the set; the variables live as long as the set.
  std::string* text = set->String("text", "", "the note");
  std::string* tag = set->String("tag", "misc", "where the note goes");
  (void)set->Parse(args);
  if (text->empty()) {
    std::cerr << "notes add: -text is required\n";
    return 2;
  }
  if (*verbose) std::cerr << "adding to " << *tag << "\n";
  std::cout << "[" << *tag << "] " << *text << "\n";
  return 0;
}

int List(const std::vector<std::string>& args) {
  auto set = flag::NewFlagSet("notes list", flag::ErrorHandling::kOnErrorExit);
  std::int64_t* limit = set->Int("limit", 10, "at most this many notes");
  (void)set->Parse(args);
  std::cout << "listing at most " << *limit << " notes\n";
  return 0;
}

}  // namespace

int main() {
  orchard::base::grove::Init();
  const std::vector<std::string>& args = flag::CommandLine().Args();
  if (args.empty()) {
    std::cerr << "usage: notes [-verbose] add|list [flags]\n";
    return 2;
  }
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "add") return Add(rest);
  if (args[0] == "list") return List(rest);
  std::cerr << "notes: no subcommand " << args[0] << "\n";
  return 2;
}
