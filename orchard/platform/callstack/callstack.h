// Call-stack inspection that names frames: code learns the name of the
// function that called it, or of one further up, as that function named
// itself. It is for code whose meaning depends on where it was called
// from, such as which package made a declaration or which function
// registered something.
//
// C++ has no portable way to name the function running in a frame, and an
// optimising compiler inlines and merges frames freely. So the stack here is
// a shadow stack kept per thread: a function that takes part creates a Frame
// naming itself ("orchard/base/flag.String", "main.init", ...) for as long as
// it runs. Frame numbers follow the calls as written, whatever the compiler
// inlined, and do not depend on symbols, so stripped builds behave the same.
// Functions that create no Frame are invisible to the inspection.
#pragma once

#include <string_view>

namespace orchard::platform::callstack {

// Marks a frame of the calling thread's stack for the lifetime of the object.
// Create it as a local at the top of the function it names; frames must be
// destroyed in reverse order of creation (automatic storage does that).
// Not copyable or movable.
class Frame {
 public:
  // A frame whose function has the qualified name `name`. The text must stay
  // valid while the frame lives (a literal, as a rule).
  explicit Frame(std::string_view name);

  // Tag for a frame whose function cannot be identified.
  struct Unidentified {};
  explicit Frame(Unidentified);

  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
};

// What the inspection knows of one frame.
struct FrameInfo {
  bool exists = false;      // false: the stack has no frame that far up
  bool identified = false;  // false: the frame exists but has no name
  std::string_view name;    // the qualified name when identified
};

// Frame `skip` of the calling thread: 0 is the innermost live Frame (the
// asking function's own, when it created one), 1 the one below it, and so on.
// Negative `skip` gives a frame that does not exist. Safe from any thread;
// each thread sees only its own stack.
FrameInfo Lookup(int skip);

// The number of live frames on the calling thread's stack.
int Depth();

}  // namespace orchard::platform::callstack
