// Every home of a scenario against the catalog, the one list of them: the
// README's scenario table and the manual page's SCENARIOS list name each
// catalog entry once, in the catalog's order, and the goldens hold a case of
// each. (The header and the family's source are held to the catalog by the
// compiler and the linker; the lines themselves by the golden tests.)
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

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path << " cannot be read";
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

std::string Join(const std::vector<std::string>& names) {
  std::ostringstream text;
  for (const std::string& n : names) text << "\n  " << n;
  return text.str();
}

// What a home that lists names gets wrong against the catalog: names
// missing, names the catalog lacks, names listed twice, or the order.
std::string ListFaults(const std::vector<std::string>& listed) {
  const std::vector<std::string> catalog = CatalogNames();
  std::vector<std::string> missing, unknown, twice;
  for (const std::string& n : catalog) {
    const auto count = std::count(listed.begin(), listed.end(), n);
    if (count == 0) missing.push_back(n);
    if (count > 1) twice.push_back(n);
  }
  for (const std::string& n : listed) {
    if (std::find(catalog.begin(), catalog.end(), n) == catalog.end()) unknown.push_back(n);
  }
  std::string faults;
  if (!missing.empty()) faults += "\nmissing:" + Join(missing);
  if (!unknown.empty()) faults += "\nnot in the catalog:" + Join(unknown);
  if (!twice.empty()) faults += "\nlisted more than once:" + Join(twice);
  if (faults.empty() && listed != catalog) {
    faults += "\nnot in the catalog's order (catalog.cc):" + Join(catalog);
  }
  return faults;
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
