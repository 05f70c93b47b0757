#include <gtest/gtest.h>

#include <string_view>

#include "orchard/base/importpath/internal/naming.h"

namespace orchard::base::importpath::internal {
namespace {

struct InitCase {
  std::string_view fn;
  bool want;
};

TEST(IsInitFunctionTest, RecognisesInitialisationNames) {
  const InitCase cases[] = {
      {"main.init", true},
      {"orchard/base/flag.init", true},
      {"main.init.", true},  // no digits at all
      {"main.init.0", true},
      {"main.init.12", true},
      {"main.init.x", false},
      {"main.init.0x", false},
      {"main.init.1.2", false},
      {"main.init_1", false},
      {"main.init1", false},
      {"main.init.ializers", true},
      {"main.initializers", false},
      // Middle dot U+00B7 as the separator.
      {"main.init\u00B71", true},
      {"main.init\u00B7", true},
      {"main.init\u00B7x", false},
      // Unicode decimal digits count above U+00FF only.
      {"main.init.\u0663\u0664", true},  // Arabic-Indic
      {"main.init\u00B7\u0661", true},
      {"main.init.\u0967", true},      // Devanagari
      {"main.init.\uFF11", true},      // fullwidth
      {"main.init.\U0001D7CE", true},  // mathematical bold zero
      {"main.init.1\u0663", true},
      {"main.init\u0663", false},   // a digit is no separator
      {"main.init.\u00B2", false},  // superscript two: Latin-1, not 0-9
      {"main.init.\u2167", false},  // Roman numeral eight: category Nl
      // Invalid UTF-8 is neither a separator nor a digit.
      {"main.init\xC2", false},  // truncated middle dot
      {"main.init\xC2\xB7", true},
      {"main.init\xE0\x82\xB7"
       "1",
       false},  // overlong middle dot
      {"main.init\xB7"
       "1",
       false},  // stray continuation byte
      {"main.init.\xFF", false},
      {"main.init.1\xD9", false},         // truncated Arabic-Indic digit
      {"main.init.\xED\xA0\x80", false},  // encoded surrogate
  };
  for (const InitCase& c : cases) {
    EXPECT_EQ(IsInitFunction(c.fn, c.fn.rfind(".init")), c.want) << c.fn;
  }
}

TEST(IsInitFunctionTest, UsesTheGivenOccurrence) {
  // The first ".init" is followed by ".init.0", which is no digit string.
  std::string_view fn = "main.init.init.0";
  EXPECT_FALSE(IsInitFunction(fn, fn.find(".init")));
  EXPECT_TRUE(IsInitFunction(fn, fn.rfind(".init")));
}

}  // namespace
}  // namespace orchard::base::importpath::internal
