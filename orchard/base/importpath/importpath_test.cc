/*
 * Puts named frames on the call stack and checks which package ImportPath reports for them, so the
 * results depend on the tables here and not on real callers. A recursive helper pushes the frames
 * and calls ImportPath at its deepest level, while they all still exist. One table varies a single
 * name, another the depth and content of the stack, and the last calls the decoding step directly,
 * with no stack at all.
 */
#include "orchard/base/importpath/importpath.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orchard/base/importpath/internal/naming.h"
#include "orchard/platform/callstack/callstack.h"

namespace orchard::base::importpath {
namespace {

namespace callstack = platform::callstack;

// A frame's name; nullopt for a frame whose function cannot be identified.
using FrameName = std::optional<std::string_view>;

// Puts `frames` on the stack, frames[0] innermost, and calls ImportPath(skip)
// from inside them, so that frames[k] is frame k+1 as ImportPath counts.
std::string ImportPathWithStack(const std::vector<FrameName>& frames, int skip,
                                std::size_t next = 0) {
  // Also covers an empty `frames`, where ImportPath sees nothing but its own frame, and keeps the
  // index below from wrapping.
  if (next == frames.size()) return ImportPath(skip);
  // With three frames, `next` runs 0, 1, 2 and picks indices 2, 1, 0, so frames[0] is pushed last
  // and becomes frame 1.
  const FrameName& name = frames[frames.size() - 1 - next];  // outermost first
  // Declared outside the branches so that the frame lasts until the recursive call returns. A
  // frame local to a branch would be popped before ImportPath ran, which is also why this recurses
  // instead of looping.
  std::optional<callstack::Frame> frame;
  if (name) {
    frame.emplace(*name);
  } else {
    // A frame without a name still takes up a position, so the frames outside it keep their
    // numbers.
    frame.emplace(callstack::Frame::Unidentified{});
  }
  return ImportPathWithStack(frames, skip, next + 1);
}

// `name` is the only frame under test: the search stops at the missing frame 3, so `want` follows
// from this name alone.
struct NameCase {
  std::string_view name;
  std::string_view want;
};

TEST(ImportPathTest, NamesThePackageOfTheCaller) {
  // In "orchard/base/flag.init.0" the last ".init" is at 17 and ".0" follows, so the first 17
  // characters remain. With ".func1" added the rest is no digit string, and the cut falls at the
  // last dot instead, keeping "flag.init.0".
  const NameCase cases[] = {
      {"main.init", "main"},
      {"main.main", "main"},
      {"orchard/base/flag.init.0", "orchard/base/flag"},
      {"orchard/base/flag.Parse.func1", "orchard/base/flag.Parse"},
      {"orchard/base/flag.init.0.func1", "orchard/base/flag.init.0"},
      {"orchard/base/flag.(*FlagSet).Parse", "orchard/base/flag.(*FlagSet)"},
      {"orchard..z2fbase..z2fflag.Parse", "orchard/base/flag"},
      {"orchard_base_flag.Parse", "orchard/base/flag"},
      {"orchard_tools_test_bin.main", "orchard/tools/test/bin"},
      {"flag..import", "flag"},
      {"__go_init_main", "main"},
      {"nodot", "???"},
      {"main.init.x", "main.init"},
      {"main.init\u00B71", "main"},
      {"main.init.\u0663\u0664", "main"},  // Arabic-Indic digits
      {"orchard..z2fbase..z2Fflag.F", "orchard/base/flag"},
      {"orchard..z2fbase..zq1flag.F", "orchard"},  // undecodable: up to the first dot
      {"orchard..z2fbase..ufffd.F", "orchard"},
      {"orchard..z2fflag..z2", "orchard/flag"},  // truncated escape copied, cut at its dot
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(ImportPathWithStack({c.name}, 1), c.want) << c.name;
  }
}

// The name ImportPath gives its own frame has a slash, so no other frame is searched, and the cut
// at its last dot leaves the package.
TEST(ImportPathTest, FrameZeroIsImportPathItself) {
  EXPECT_EQ(ImportPath(0), "orchard/base/importpath");
  EXPECT_EQ(ImportPathWithStack({"main.main"}, 0), "orchard/base/importpath");
}

struct StackCase {
  std::string_view what;
  int skip;
  std::string_view want;
  std::vector<FrameName> frames;  // frames 1, 2, ... as ImportPath counts
};

TEST(ImportPathTest, SearchesFramesThreeToEightForAMangledName) {
  constexpr FrameName kUnnamed = std::nullopt;
  // With skip 4, "orchard_b.F" is tested before the search reaches frame 3, so "orchard/b" wins
  // over "orchard/a". With skip 10 the frame has no name, and the search still starts at frame 3
  // and finds "orchard_x.F".
  const StackCase cases[] = {
      {"skip beyond the top", 3, "???", {"main.main", "main.helper"}},
      {"negative skip", -1, "???", {"main.main"}},
      {"no stack but ImportPath", 1, "???", {}},
      {"unidentified frame, nothing to find", 1, "???", {kUnnamed, "main.f", "main.main"}},
      {"unidentified frame, mangled name at frame 3",
       1,
       "orchard/base/flag",
       {kUnnamed, "main.f", "orchard_base_flag.F"}},
      {"mangled name at frame 8",
       1,
       "orchard/base/flag",
       {"main.f", "main.f", "main.f", "main.f", "main.f", "main.f", "main.f",
        "orchard..z2fbase..z2fflag.F"}},
      {"mangled name at frame 9 is not examined",
       1,
       "main",
       {"main.f", "main.f", "main.f", "main.f", "main.f", "main.f", "main.f", "main.f",
        "orchard..z2fbase..z2fflag.F"}},
      {"mangled frames 1 and 2 are not examined", 1, "main", {"main.f", "orchard_x.F", "main.g"}},
      {"the first mangled name wins",
       1,
       "orchard/a",
       {"main.f", "main.f", "orchard_a.F", "orchard_b.F"}},
      {"unidentified frames in between re-test the name before them",
       1,
       "main",
       {"main.f", "main.f", kUnnamed, kUnnamed, kUnnamed, kUnnamed, kUnnamed, "__go_init_main"}},
      {"a name with a slash is never replaced",
       1,
       "orchard/base/flag",
       {"orchard/base/flag.String", "main.f", "orchard_x.F", "flag..import"}},
      {"the search counts from ImportPath whatever skip is",
       5,
       "orchard/x",
       {"main.f", "main.f", "orchard_x.F", "main.f", "nodot"}},
      {"skip beyond frame 8 still searches frames 3 to 8",
       10,
       "orchard/x",
       {"main.f", "main.f", "orchard_x.F", "main.f", "main.f", "main.f", "main.f", "main.f",
        "main.f", kUnnamed}},
      {"the designated frame's own mangled name comes first",
       4,
       "orchard/b",
       {"main.f", "main.f", "orchard_a.F", "orchard_b.F"}},
      {"a short stack ends the search", 2, "main", {"main.f", "main.main"}},
  };
  for (const StackCase& c : cases) {
    EXPECT_EQ(ImportPathWithStack(c.frames, c.skip), c.want) << c.what;
  }
}

TEST(ImportPathTest, LeavesTheStackAsItFoundIt) {
  callstack::Frame outer("main.main");
  EXPECT_EQ(ImportPath(1), "main");
  // ImportPath's own frame must be gone by now; one left behind would shift each later lookup by
  // one.
  EXPECT_EQ(callstack::Depth(), 1);
  EXPECT_EQ(callstack::Lookup(0).name, "main.main");
}

struct MangledCase {
  std::string_view name;
  std::string_view want;
};

TEST(MangledImportPathTest, DecodesUpToTheFirstDot) {
  // The cut is at the first dot, so both "FlagSet" and "Parse" go, while an unmangled name is cut
  // at its last dot and keeps the type. "orchard_base" has no dot and is returned whole.
  const MangledCase cases[] = {
      {"__go_init_main", "main"},
      {"orchard..z2fbase..z2fflag.Parse", "orchard/base/flag"},
      {"orchard..z2fbase..z2fflag.FlagSet.Parse", "orchard/base/flag"},
      {"orchard_base_flag.Parse", "orchard/base/flag"},
      {"orchard_base", "orchard/base"},
      {"my_pkg..import", "my/pkg"},  // the older scheme turns every underscore
      {"flag..import", "flag"},
      {"orchard..z2fbase..zq1flag.F", "orchard"},
  };
  for (const MangledCase& c : cases) {
    EXPECT_EQ(internal::MangledImportPath(c.name), c.want) << c.name;
  }
}

}  // namespace
}  // namespace orchard::base::importpath
