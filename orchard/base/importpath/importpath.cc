#include "orchard/base/importpath/importpath.h"

#include <cstddef>
#include <string_view>

#include "orchard/base/demangle/demangle.h"
#include "orchard/base/importpath/internal/naming.h"
#include "orchard/platform/callstack/callstack.h"

namespace orchard::base::importpath {
namespace {

namespace callstack = platform::callstack;

constexpr std::string_view kUnknown = "???";

// Frames searched for a mangled name, counted from ImportPath's own frame.
constexpr int kFirstSearchedFrame = 3;
constexpr int kLastSearchedFrame = 8;

// A name without a slash may come from code that another compiler built, whose
// mangled names carry the package path. Tests `name`, then the names of the
// searched frames, and returns the first mangled one; `name` itself when none
// is. A frame without a name re-tests the name before it; the top of the stack
// ends the search.
// Lookups are relative to the innermost Frame, which is ImportPath's.
std::string_view FindMangledName(std::string_view name) {
  std::string_view tested = name;
  if (demangle::IsMangledName(tested)) return tested;
  for (int i = kFirstSearchedFrame; i <= kLastSearchedFrame; ++i) {
    callstack::FrameInfo frame = callstack::Lookup(i);
    if (!frame.exists) break;
    if (frame.identified) tested = frame.name;
    if (demangle::IsMangledName(tested)) return tested;
  }
  return name;
}

// The import path in a qualified function name that is not mangled.
std::string QualifiedImportPath(std::string_view name) {
  std::size_t ini = name.rfind(".init");
  if (ini != std::string_view::npos && internal::IsInitFunction(name, ini)) {
    return std::string(name.substr(0, ini));
  }
  std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) return std::string(name.substr(0, dot));
  return std::string(kUnknown);
}

}  // namespace

namespace internal {

std::string MangledImportPath(std::string_view func_name) {
  if (func_name == "__go_init_main") return "main";
  std::string decoded = demangle::DemanglePackagePath(func_name);
  std::size_t dot = decoded.find('.');
  if (dot != std::string::npos) decoded.resize(dot);
  return decoded;
}

}  // namespace internal

std::string ImportPath(int skip) {
  callstack::Frame self("orchard/base/importpath.ImportPath");
  callstack::FrameInfo frame = callstack::Lookup(skip);
  if (!frame.exists) return std::string(kUnknown);
  std::string_view name = frame.name;  // empty when the frame has no name
  if (name.find('/') == std::string_view::npos) name = FindMangledName(name);
  if (demangle::IsMangledName(name)) return internal::MangledImportPath(name);
  return QualifiedImportPath(name);
}

}  // namespace orchard::base::importpath
