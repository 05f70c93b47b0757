// Every home of a scenario against the catalog, the one list of them: the
// README's scenario table, the manual page's SCENARIOS list and the goldens'
// case of LIST_SCENARIOS name each catalog entry once, in the catalog's
// order, and the goldens hold a case of each; the four lists of the
// scenarios that write lines that are not messages on purpose (in the
// README, the manual page, the schema's description and the schema check's
// tables) name those whose entry says so (`ScenarioEntry::lines`), in the
// catalog's order. (The header, the family's source and the tool's
// CMakeLists.txt are held to the catalog by the compiler and the linker; the
// lines themselves by the golden tests; the schema check's tables by that
// check, against the lines the tool writes.)
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/varnlet/catalog.h"
#include "tools/varnlet/testing_support/goldens.h"

namespace tools::varnlet {
namespace {

std::vector<std::string> CatalogNames() {
  std::vector<std::string> names;
  for (const ScenarioEntry& s : Scenarios()) names.emplace_back(s.name);
  return names;
}

// The names of the catalog's entries that write lines that are not messages.
std::vector<std::string> NotMessageNames() {
  std::vector<std::string> names;
  for (const ScenarioEntry& s : Scenarios()) {
    if (s.lines == Lines::kSomeNotMessages) names.emplace_back(s.name);
  }
  return names;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path << " cannot be read";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::istringstream in(ReadFile(path));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The name in a table row that starts "| `NAME` |", or a text saying the
// row has none.
std::string RowName(const std::string& row) {
  constexpr std::string_view kStart = "| `";
  const std::size_t end = row.find("` |", kStart.size());
  if (!row.starts_with(kStart) || end == std::string::npos ||
      row.find('`', kStart.size()) != end) {
    return "(a row without a name: " + row + ")";
  }
  return row.substr(kStart.size(), end - kStart.size());
}

// Whether `text` looks like a scenario name: an upper-case letter, then
// upper-case letters, digits and underscores.
bool ScenarioLike(const std::string& text) {
  return !text.empty() && text[0] >= 'A' && text[0] <= 'Z' &&
         std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
         });
}

// The names of the rows of README.md's table under "## Scenarios".
std::vector<std::string> ReadmeTableNames(const std::string& path) {
  const std::vector<std::string> lines = ReadLines(path);
  auto at = std::find(lines.begin(), lines.end(), "## Scenarios");
  at = std::find_if(at, lines.end(), [](const std::string& l) { return l.starts_with("| `-a` |"); });
  std::vector<std::string> names;
  if (at == lines.end() || ++at == lines.end()) return names;
  for (++at; at != lines.end() && at->starts_with("|"); ++at) names.push_back(RowName(*at));
  return names;
}

// The entries of the manual page's SCENARIOS section: each ".TP" followed
// by ".B NAME".
std::vector<std::string> ManPageNames(const std::string& path) {
  const std::vector<std::string> lines = ReadLines(path);
  std::vector<std::string> names;
  auto at = std::find(lines.begin(), lines.end(), ".SH SCENARIOS");
  if (at == lines.end()) return names;
  for (++at; at != lines.end() && !at->starts_with(".SH "); ++at) {
    if (*at == ".TP" && at + 1 != lines.end() && at[1].starts_with(".B ")) {
      names.push_back(at[1].substr(3));
    }
  }
  return names;
}

// The -a names of the golden cases that look like scenario names (upper
// case, digits and underscores), with how many cases each has. The cases
// of names that match nothing on purpose (lower case, a blank) are left out.
std::map<std::string, int> GoldenNames(const std::string& path) {
  std::map<std::string, int> names;
  for (const testing_support::GoldenCase& c : testing_support::ReadGoldens(path)) {
    for (std::size_t i = 0; i + 1 < c.args.size(); ++i) {
      if (c.args[i] == "-a" && ScenarioLike(c.args[i + 1])) {
        ++names[c.args[i + 1]];
      }
    }
  }
  return names;
}

// Whether the arguments of `c` hold "-a `name`".
bool Runs(const testing_support::GoldenCase& c, std::string_view name) {
  for (std::size_t i = 0; i + 1 < c.args.size(); ++i) {
    if (c.args[i] == "-a" && c.args[i + 1] == name) return true;
  }
  return false;
}

// The names in the golden cases of -a LIST_SCENARIOS, one a line
// ({"name":"NAME",...}), the cases one after another; a text saying so for a
// line without a name.
std::vector<std::string> GoldenListNames(const std::string& path) {
  constexpr std::string_view kStart = "{\"name\":\"";
  std::vector<std::string> names;
  for (const testing_support::GoldenCase& c : testing_support::ReadGoldens(path)) {
    if (!Runs(c, "LIST_SCENARIOS")) continue;
    for (const testing_support::GoldenLine& l : c.lines) {
      const std::size_t end = l.text.find('"', kStart.size());
      names.push_back(l.text.starts_with(kStart) && end != std::string::npos
                          ? l.text.substr(kStart.size(), end - kStart.size())
                          : "(a line without a name: " + l.text + ")");
    }
  }
  return names;
}

std::string Join(const std::vector<std::string>& names) {
  std::ostringstream text;
  for (const std::string& n : names) text << "\n  " << n;
  return text.str();
}

// What a home that lists names gets wrong against `want`, the catalog's
// names or some of them in its order: names missing, names the catalog
// lacks, names of the catalog that `want` leaves out (`left_out` says why),
// names listed twice, or the order.
std::string ListFaults(const std::vector<std::string>& listed,
                       const std::vector<std::string>& want = CatalogNames(),
                       std::string_view left_out = "") {
  const std::vector<std::string> catalog = CatalogNames();
  std::vector<std::string> missing, unknown, unwanted, twice;
  for (const std::string& n : want) {
    const auto count = std::count(listed.begin(), listed.end(), n);
    if (count == 0) missing.push_back(n);
    if (count > 1) twice.push_back(n);
  }
  for (const std::string& n : listed) {
    if (!Has(catalog, n)) {
      unknown.push_back(n);
    } else if (!Has(want, n)) {
      unwanted.push_back(n);
    }
  }
  std::string faults;
  if (!missing.empty()) faults += "\nmissing:" + Join(missing);
  if (!unknown.empty()) faults += "\nnot in the catalog:" + Join(unknown);
  if (!unwanted.empty()) faults += "\n" + std::string(left_out) + ":" + Join(unwanted);
  if (!twice.empty()) faults += "\nlisted more than once:" + Join(twice);
  if (faults.empty() && listed != want) {
    faults += "\nnot in the catalog's order (catalog.cc):" + Join(want);
  }
  return faults;
}

// What a list of the scenarios that write lines that are not messages gets
// wrong against the catalog's `lines`.
std::string NotMessageFaults(const std::vector<std::string>& listed) {
  return ListFaults(listed, NotMessageNames(),
                    "listed, but all its lines are messages by the catalog (Lines::kMessages)");
}

// Where a text lists the scenarios that write lines that are not messages:
// from this phrase up to the next mention of the framing hazards, whose
// lines are messages once their ending is taken off.
constexpr std::string_view kNotMessagesStart = "not messages on purpose";
constexpr std::string_view kNotMessagesEnd = "framing";

// The scenario names in the part of `text` that lists the scenarios that
// write lines that are not messages, each once, in the order first met; a
// text saying so when `text` has no such part. A word of capitals, digits
// and underscores is a name when it holds an underscore or the catalog has
// it (REPLAY, but not JSON or UTF).
std::vector<std::string> NotMessageListNames(std::string_view text) {
  const std::size_t start = text.find(kNotMessagesStart);
  if (start == std::string_view::npos) {
    return {"(no list: the phrase \"" + std::string(kNotMessagesStart) + "\" is missing)"};
  }
  const std::string_view part = text.substr(start, text.find(kNotMessagesEnd, start) - start);
  const std::vector<std::string> catalog = CatalogNames();
  std::vector<std::string> names;
  std::string word;
  for (std::size_t i = 0; i <= part.size(); ++i) {
    const char c = i < part.size() ? part[i] : ' ';
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') {
      word += c;
      continue;
    }
    if (ScenarioLike(word) && (word.find('_') != std::string::npos || Has(catalog, word)) &&
        !Has(names, word)) {
      names.push_back(word);
    }
    word.clear();
  }
  return names;
}

// The top-level "description" of the schema at `path`, one line of it.
std::string SchemaDescription(const std::string& path) {
  constexpr std::string_view kStart = "  \"description\": ";
  for (const std::string& line : ReadLines(path)) {
    if (line.starts_with(kStart)) return line.substr(kStart.size());
  }
  return "";
}

// The scenarios that the schema check's tables (PLAIN_SCENARIOS, HAZARDS and
// NO_MESSAGES in the Python source at `path`) say write lines that are not
// messages, each once, in the order first met. A table starts with a line
// "NAME = [" and ends with "]"; a row is a line of it that starts with
// "    (\"SCENARIO\"" or "    \"SCENARIO\"", and writes only messages when its
// last member is 0 or [] (it ends in ", 0)," or ", []),").
std::vector<std::string> SchemaCheckNotMessageNames(const std::string& path) {
  constexpr std::string_view kTables[] = {"PLAIN_SCENARIOS = [", "HAZARDS = [", "NO_MESSAGES = ["};
  std::vector<std::string> names;
  bool in_table = false;
  for (const std::string& line : ReadLines(path)) {
    if (std::find(std::begin(kTables), std::end(kTables), line) != std::end(kTables)) {
      in_table = true;
      continue;
    }
    if (line == "]") in_table = false;
    const std::size_t open = line.find('"');
    const std::size_t close = line.find('"', open + 1);
    if (!in_table || !(line.starts_with("    (\"") || line.starts_with("    \"")) ||
        close == std::string::npos) {
      continue;
    }
    const std::string name = line.substr(open + 1, close - open - 1);
    if (!line.ends_with(", 0),") && !line.ends_with(", []),") && !Has(names, name)) {
      names.push_back(name);
    }
  }
  return names;
}

TEST(ScenarioHomesTest, CatalogNamesEachScenarioOnce) {
  EXPECT_EQ(ListFaults(CatalogNames()), "");
}

TEST(ScenarioHomesTest, ReadmeTableHasARowForEachScenario) {
  EXPECT_EQ(ListFaults(ReadmeTableNames(VARNLET_README)), "")
      << VARNLET_README << ", the table under \"## Scenarios\"";
}

TEST(ScenarioHomesTest, ManPageHasAnEntryForEachScenario) {
  EXPECT_EQ(ListFaults(ManPageNames(VARNLET_MAN_PAGE)), "")
      << VARNLET_MAN_PAGE << ", the section SCENARIOS (.TP and .B NAME)";
}

TEST(ScenarioHomesTest, GoldenScenarioListHasALineForEachScenario) {
  EXPECT_EQ(ListFaults(GoldenListNames(VARNLET_GOLDENS)), "")
      << VARNLET_GOLDENS << ", the case of -a LIST_SCENARIOS";
}

TEST(ScenarioHomesTest, ListsOfLinesThatAreNotMessagesFollowTheCatalog) {
  const std::string after = ", the list after \"" + std::string(kNotMessagesStart) + "\"";
  const struct {
    std::string home;
    std::vector<std::string> listed;
  } homes[] = {
      {VARNLET_README + after, NotMessageListNames(ReadFile(VARNLET_README))},
      {VARNLET_MAN_PAGE + after, NotMessageListNames(ReadFile(VARNLET_MAN_PAGE))},
      {VARNLET_SCHEMA + after + " in its description",
       NotMessageListNames(SchemaDescription(VARNLET_SCHEMA))},
      {VARNLET_SCHEMA_CHECK +
           std::string(", the rows of PLAIN_SCENARIOS, HAZARDS and NO_MESSAGES whose last "
                       "member is not 0 or []"),
       SchemaCheckNotMessageNames(VARNLET_SCHEMA_CHECK)},
  };
  for (const auto& [home, listed] : homes) {
    EXPECT_EQ(NotMessageFaults(listed), "") << home;
  }
}

TEST(ScenarioHomesTest, GoldensHaveACaseForEachScenario) {
  std::map<std::string, int> goldens = GoldenNames(VARNLET_GOLDENS);
  const std::vector<std::string> catalog = CatalogNames();
  for (const std::string& n : catalog) {
    EXPECT_GT(goldens[n], 0) << VARNLET_GOLDENS << " has no case with -a " << n;
  }
  for (const auto& [name, count] : goldens) {
    EXPECT_NE(std::find(catalog.begin(), catalog.end(), name), catalog.end())
        << VARNLET_GOLDENS << " has " << count << " cases of -a " << name
        << ", which the catalog does not name";
  }
}

}  // namespace
}  // namespace tools::varnlet
