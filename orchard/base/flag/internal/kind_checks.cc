/*
 * Stops a bad choice list or default with a panic that names the flag, and builds the usage text
 * that shows a choice flag's words. The functions share no state, and ChoiceUsage checks nothing:
 * it prints whatever list it is given.
 */
#include "orchard/base/flag/internal/kind_checks.h"

#include <fmt/format.h>

#include <cmath>
#include <set>

#include "orchard/platform/panic/panic.h"
#include "orchard/platform/strconv/strconv.h"

namespace orchard::base::flag::internal {

void CheckChoices(const std::string& flag_name, const std::string& value,
                  const std::vector<std::string>& choices) {
  if (choices.empty()) platform::panic::Raise(fmt::format("flag -{}: no choices", flag_name));
  std::set<std::string> seen;
  for (const std::string& choice : choices) {
    if (choice.empty()) {
      platform::panic::Raise(fmt::format("flag -{}: an empty choice", flag_name));
    }
    // The second member of insert's result is false for a word already held, so the list a, b, a
    // panics at its third word.
    if (!seen.insert(choice).second) {
      platform::panic::Raise(fmt::format("flag -{}: choice {} given twice", flag_name,
                                         platform::strconv::Quote(choice)));
    }
  }
  // An empty `value` fails here too, since no empty word can have entered `seen`.
  if (!seen.contains(value)) {
    platform::panic::Raise(fmt::format("flag -{}: default {} is not one of its choices", flag_name,
                                       platform::strconv::Quote(value)));
  }
}

std::string ChoiceUsage(const std::string& usage, const std::vector<std::string>& choices) {
  // Usage "Speed" with fast and slow gives "Speed (one of fast, slow)".
  std::string text = usage;
  if (!text.empty()) text += ' ';
  text += "(one of ";
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (i > 0) text += ", ";
    text += choices[i];
  }
  text += ')';
  return text;
}

void CheckDoubleDefault(const std::string& flag_name, double value) {
  if (std::isnan(value)) {
    platform::panic::Raise(
        fmt::format("flag -{}: default NaN cannot be given on a command line", flag_name));
  }
}

}  // namespace orchard::base::flag::internal
