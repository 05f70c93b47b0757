/*
 * Defines the four basic kinds of flag value as conversion records, and the factories that pass
 * each record to NewTypedValue. That template stores the default into the caller's variable and
 * returns a view of it, so the kinds differ only in what their records say.
 */
#include "orchard/base/flag/value.h"

#include <string>
#include <utility>

#include "orchard/base/flag/internal/conversions.h"
#include "orchard/platform/strconv/strconv.h"

namespace orchard::base::flag {

namespace strconv = platform::strconv;

platform::errors::Error TypeParseError(std::string_view type, std::string_view text,
                                       const platform::errors::Error& reason) {
  return strconv::ParseError(type, text, reason.Message());
}

namespace internal {

// kStoreParsed makes Set parse straight into the variable, so a refused "yes" turns an earlier
// true into false.
Conversions<bool> BoolConversions() {
  return {
      .type = "bool",
      .parse = strconv::ParseBool,
      .format = [](const bool& b) -> std::string { return b ? "true" : "false"; },
      .boolean = true,
      .refusal = Refusal::kStoreParsed,
  };
}

Conversions<std::int64_t> IntConversions() {
  return {
      .type = "int",
      .parse = strconv::ParseInt,
      .format = [](const std::int64_t& n) { return std::to_string(n); },
      .refusal = Refusal::kStoreParsed,
  };
}

// The refusal mode keeps its default, which has no effect because this parse accepts every text.
Conversions<std::string> StringConversions() {
  return {
      .type = "string",
      .parse = [](std::string_view text, std::string* out) -> platform::errors::Error {
        out->assign(text);
        return {};
      },
      .format = [](const std::string& text) { return text; },
      .quoted_default = true,
  };
}

Conversions<std::vector<std::string>> StringListConversions() {
  return {
      .type = "comma delimited string",
      .parse = [](std::string_view text,
                  std::vector<std::string>* out) -> platform::errors::Error {
        // Collected aside and moved in at the end, so the old elements are replaced, not extended.
        std::vector<std::string> pieces;
        for (;;) {
          const std::size_t comma = text.find(',');
          // Without a further comma the count is npos and substr takes the rest: "a,,b" gives "a",
          // "" and "b", and "a,b," ends with an empty piece.
          pieces.emplace_back(text.substr(0, comma));
          if (comma == std::string_view::npos) break;
          text.remove_prefix(comma + 1);
        }
        *out = std::move(pieces);
        return {};
      },
      .format = [](const std::vector<std::string>& list) {
        std::string joined;
        for (std::size_t i = 0; i < list.size(); ++i) {
          // The comma goes before every element but the first, so an empty list and a list of one
          // empty text both give "".
          if (i > 0) joined += ',';
          joined += list[i];
        }
        return joined;
      },
  };
}

}  // namespace internal

std::shared_ptr<Value> NewBoolValue(bool val, bool* p) {
  return NewTypedValue(val, internal::BoolConversions(), p);
}

std::shared_ptr<Value> NewIntValue(std::int64_t val, std::int64_t* p) {
  return NewTypedValue(val, internal::IntConversions(), p);
}

std::shared_ptr<Value> NewStringValue(std::string val, std::string* p) {
  return NewTypedValue(std::move(val), internal::StringConversions(), p);
}

std::shared_ptr<Value> NewStringListValue(std::vector<std::string> val,
                                          std::vector<std::string>* p) {
  return NewTypedValue(std::move(val), internal::StringListConversions(), p);
}

}  // namespace orchard::base::flag
