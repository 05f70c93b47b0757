#include "base/importpath/importpath.h"

#include "platform/callstack/callstack.h"

namespace orchard::base::importpath {

// Placeholder until the full naming rules land: the text before the last dot
// of the frame's name.
std::string ImportPath(int skip) {
  platform::callstack::Frame self("orchard/base/importpath.ImportPath");
  platform::callstack::FrameInfo frame = platform::callstack::Lookup(skip);
  if (!frame.exists) return "???";
  std::string name(frame.name);
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return "???";
  return name.substr(0, dot);
}

}  // namespace orchard::base::importpath
