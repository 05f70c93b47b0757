// Flushing what the program wrote through the C and C++ standard streams,
// for the ends of the process that skip exit's own flushing.
#include <cstdio>
#include <cstring>
#include <ostream>

#include "orchard/platform/process/process.h"

#if defined(__GLIBCXX__) && defined(__ELF__)
// libstdc++ keeps the standard stream objects in a file of their own, which
// a static link leaves out when nothing refers to them, and constructs them
// only when some file of the program includes <iostream> (or, in newer
// versions, when that file is linked). Weak references find the objects
// when the program has them without pulling them (and their start-up cost)
// into a program that never uses them; the constructed check below tells
// storage that was never constructed. std::cerr and std::wcerr write
// through at once and need nothing.
extern std::ostream orchard_std_cout __asm__("_ZSt4cout") __attribute__((weak));
extern std::ostream orchard_std_clog __asm__("_ZSt4clog") __attribute__((weak));
extern std::wostream orchard_std_wcout __asm__("_ZSt5wcout") __attribute__((weak));
extern std::wostream orchard_std_wclog __asm__("_ZSt5wclog") __attribute__((weak));
#define ORCHARD_WEAK_STANDARD_STREAMS 1
#else
// Elsewhere (libc++ among them) the runtime constructs the standard streams
// in its own start-up, so referring to them costs nothing more.
#include <iostream>
#endif

namespace orchard::platform::process {
namespace {

#if defined(ORCHARD_WEAK_STANDARD_STREAMS)
// Whether the stream at `stream` was linked and constructed. Stream objects
// are polymorphic, so a constructed one starts with its virtual table
// pointer; the storage of one never constructed is still all zero.
template <typename Stream>
bool Usable(Stream* stream) {
  if (stream == nullptr) return false;
  void* first = nullptr;
  std::memcpy(&first, static_cast<const void*>(stream), sizeof first);
  return first != nullptr;
}

template <typename Stream>
void FlushIfUsable(Stream* stream) {
  if (Usable(stream)) stream->flush();
}
#endif

}  // namespace

void FlushStandardStreams() {
  // The C++ streams first: one that is synchronised with stdio (the
  // default) writes into the C stream, which is flushed after it.
#if defined(ORCHARD_WEAK_STANDARD_STREAMS)
  FlushIfUsable(&orchard_std_cout);
  FlushIfUsable(&orchard_std_clog);
  FlushIfUsable(&orchard_std_wcout);
  FlushIfUsable(&orchard_std_wclog);
#else
  std::cout.flush();
  std::clog.flush();
  std::wcout.flush();
  std::wclog.flush();
#endif
  std::fflush(nullptr);
}

}  // namespace orchard::platform::process
