/*
 * Builds the conversion records (type name, parse, format, refusal) of four flag kinds and pairs
 * each with a caller's variable in a typed value. The records hold no pointer to a variable, so
 * they also fit NewOwnedValue, which makes its own. Parse and format must agree, because the
 * printed text has to read back through Set.
 */
#include "orchard/base/flag/kinds.h"

#include <string>
#include <utility>

#include "orchard/base/flag/internal/conversions.h"
#include "orchard/platform/strconv/strconv.h"

namespace orchard::base::flag {

namespace strconv = platform::strconv;

namespace internal {

Conversions<double> DoubleConversions() {
  return {
      .type = "double",
      .parse = strconv::ParseFloat,
      .format = [](const double& d) { return strconv::FormatFloat(d); },
      .refusal = Refusal::kKeepVariable,
  };
}

// std::to_string gives plain decimal digits, up to 18446744073709551615 for the largest value.
Conversions<std::uint64_t> Uint64Conversions() {
  return {
      .type = "uint64",
      .parse = strconv::ParseUint,
      .format = [](const std::uint64_t& n) { return std::to_string(n); },
      .refusal = Refusal::kKeepVariable,
  };
}

Conversions<std::chrono::nanoseconds> DurationConversions() {
  return {
      .type = "duration",
      .parse = strconv::ParseDuration,
      .format = [](const std::chrono::nanoseconds& d) { return strconv::FormatDuration(d); },
      .refusal = Refusal::kKeepVariable,
  };
}

// The parse function owns both the words and their joined text, so the caller's list need not
// outlive this call and a refusal does not join the words again.
Conversions<std::string> ChoiceConversions(std::vector<std::string> choices) {
  std::string listed;
  for (const std::string& choice : choices) {
    if (!listed.empty()) listed += ", ";
    listed += choice;
  }
  return {
      .type = "choice",
      .parse = [choices = std::move(choices), listed = std::move(listed)](
                   std::string_view text, std::string* out) -> platform::errors::Error {
        // With choices fast and slow, "Fast" matches neither, so the loop ends without touching
        // `*out` and the error lists both words.
        for (const std::string& choice : choices) {
          if (text == choice) {
            *out = choice;
            return {};
          }
        }
        return platform::errors::New("want one of " + listed);
      },
      .format = [](const std::string& word) { return word; },
  };
}

}  // namespace internal

std::shared_ptr<Value> NewDoubleValue(double val, double* p) {
  return NewTypedValue(val, internal::DoubleConversions(), p);
}

std::shared_ptr<Value> NewUint64Value(std::uint64_t val, std::uint64_t* p) {
  return NewTypedValue(val, internal::Uint64Conversions(), p);
}

std::shared_ptr<Value> NewDurationValue(std::chrono::nanoseconds val, std::chrono::nanoseconds* p) {
  return NewTypedValue(val, internal::DurationConversions(), p);
}

// Nothing here looks for `val` among `choices`; a caller that skips CheckChoices must make sure of
// it, or the default would not parse back.
std::shared_ptr<Value> NewChoiceValue(std::string val, std::vector<std::string> choices,
                                      std::string* p) {
  return NewTypedValue(std::move(val), internal::ChoiceConversions(std::move(choices)), p);
}

}  // namespace orchard::base::flag
