/*
 * Checks, from tables of literal cases, how names are recognised as mangled, how the older scheme
 * decodes, and which decoder a name is sent to. The cases sit close to each rule's edge, so a
 * loosened comparison shows up as a failing row.
 */
#include "orchard/base/demangle/demangle.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace orchard::base::demangle {
namespace {

struct MangledCase {
  std::string_view name;
  bool mangled;
};

TEST(IsMangledNameTest, RecognisesTheFourForms) {
  // Each form stands beside near misses: a letter in the other case, a dot too few, or one
  // character too many before or after.
  const MangledCase cases[] = {
      {"orchard..z2fbase..z2fflag.Parse", true},
      {"orchard..z2f", true},
      {"orchard..z2Fbase.Parse", false},  // the prefix is case-sensitive
      {"Orchard..z2fbase.Parse", false},
      {"orchard.z2fbase.Parse", false},
      {"orchard_base_flag.Parse", true},
      {"orchard_", true},
      {"orchard/base/flag.Parse", false},
      {"flag..import", true},
      {"..import", true},
      {"flag..imports", false},
      {"flag.import", false},
      {"__go_init_main", true},
      {"__go_init_main2", false},
      {"x__go_init_main", false},
      {"main.main", false},
      {"", false},
  };
  for (const MangledCase& c : cases) {
    EXPECT_EQ(IsMangledName(c.name), c.mangled) << c.name;
  }
}

TEST(HasMangledPackagePathTest, OnlyTheNewSchemePrefix) {
  EXPECT_TRUE(HasMangledPackagePath("orchard..z2fbase"));
  EXPECT_TRUE(HasMangledPackagePath("orchard..z2f"));
  // One character short of the prefix, so even a text that agrees as far as it goes is refused.
  EXPECT_FALSE(HasMangledPackagePath("orchard..z2"));
  EXPECT_FALSE(HasMangledPackagePath("orchard_base"));
  EXPECT_FALSE(HasMangledPackagePath("xorchard..z2fbase"));
  // Mangled by its suffix, yet it carries no path in the newer scheme; the two predicates must
  // stay distinct.
  EXPECT_FALSE(HasMangledPackagePath("flag..import"));
}

struct DecodeCase {
  std::string_view input;
  std::string_view want;
};

TEST(OldDemangleTest, EveryUnderscoreIsASlash) {
  const DecodeCase cases[] = {
      {"orchard_tools_test_bin", "orchard/tools/test/bin"},
      // Underscores of a package's own name turn into slashes as well.
      {"orchard_base_my_pkg.F", "orchard/base/my/pkg.F"},
      {"__x__", "//x//"},
      {"no.underscores", "no.underscores"},
      {"", ""},
  };
  for (const DecodeCase& c : cases) {
    // Streaming the input names the failing row, since all rows share this one line.
    EXPECT_EQ(OldDemangle(c.input), c.want) << c.input;
  }
}

TEST(DemanglePackagePathTest, ChoosesTheSchemeByPrefix) {
  // The two schemes treat an underscore differently, so most rows contain one to show which
  // decoder ran. "orchard..Z2fb_c" misses the newer prefix only by its capital Z, and so goes to
  // OldDemangle, which changes just the underscore.
  const DecodeCase cases[] = {
      {"orchard..z2fbase..z2fflag.Parse", "orchard/base/flag.Parse"},
      {"orchard..z2fmy_pkg.F", "orchard/my_pkg.F"},  // newer scheme keeps underscores
      {"orchard_base_flag.Parse", "orchard/base/flag.Parse"},
      // Older scheme: escapes are left alone, underscores still turn.
      {"orchard_a..z2fb", "orchard/a..z2fb"},
      {"orchard..Z2fb_c", "orchard..Z2fb/c"},
      {"my_pkg..import", "my/pkg..import"},
      {"__go_init_main", "//go/init/main"},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(DemanglePackagePath(c.input), c.want) << c.input;
  }
}

}  // namespace
}  // namespace orchard::base::demangle
