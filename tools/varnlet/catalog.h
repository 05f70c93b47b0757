// The scenarios the tool knows, by name, with what a harness author needs
// to know of each.
//
// The catalog is the one list of scenarios: the dispatch looks -a up in
// it, -a LIST_SCENARIOS writes it, and the README's scenario table, the
// manual page, the goldens and the lists of the scenarios whose lines are
// not all messages are checked against it (scenario_homes_test.cc;
// README.md, "Adding a scenario").
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "tools/varnlet/writer.h"

namespace tools::varnlet {

// Whether every line a scenario writes is an output message, or some lines
// (or all) are not, on purpose: raw text, cut or blank lines, bytes that are
// not UTF-8, entries of the scenario list.
enum class Lines { kMessages, kSomeNotMessages };

// One scenario: its -a name, what it does with -b, and what it writes.
struct ScenarioEntry {
  std::string_view name;        // the -a name, matched byte for byte
  void (*run)(MessageWriter& w, std::int64_t n);  // runs the scenario with the -b number
  std::string_view number;      // what -b is to it: "number", "count", "bytes", ...
  std::string_view writes;      // what it writes, in a few words
  std::string_view exit;        // its exit: "0", "1", "-b", "signal -b" or "the transcript's"
  Lines lines;                  // whether it writes lines that are not messages on purpose
};

// Every scenario, the ten of scenarios.h first, then the hazards of
// hazards.h, then LIST_SCENARIOS. Never empty.
std::span<const ScenarioEntry> Scenarios();

// The scenario LIST_SCENARIOS: one JSON object a line on the writer's
// standard output for
// every entry of Scenarios(), in order, with the members "name", "b",
// "writes" and "exit" holding the entry's texts. Ignores `n`.
void WriteScenarioList(MessageWriter& w, std::int64_t n);

}  // namespace tools::varnlet
