/*
 * Tells mangled names by a prefix, a suffix or a whole-name match, and picks the decoder for a
 * package path by the newer scheme's prefix alone.
 */
#include "orchard/base/demangle/demangle.h"

namespace orchard::base::demangle {
namespace {

constexpr std::string_view kNewSchemePrefix = "orchard..z2f";
constexpr std::string_view kOldSchemePrefix = "orchard_";
constexpr std::string_view kImportSuffix = "..import";
constexpr std::string_view kMainInit = "__go_init_main";

}  // namespace

bool HasMangledPackagePath(std::string_view pp) { return pp.starts_with(kNewSchemePrefix); }

bool IsMangledName(std::string_view name) {
  return HasMangledPackagePath(name) || name.starts_with(kOldSchemePrefix) ||
         name.ends_with(kImportSuffix) || name == kMainInit;
}

std::string DemanglePackagePath(std::string_view mangled_name) {
  if (HasMangledPackagePath(mangled_name)) return NewDemangle(mangled_name);
  // Reached by every name without the newer prefix, mangled or not, so "my_pkg..import" becomes
  // "my/pkg..import".
  return OldDemangle(mangled_name);
}

std::string OldDemangle(std::string_view mangled_name) {
  std::string out(mangled_name);
  for (char& c : out) {
    if (c == '_') c = '/';
  }
  return out;
}

}  // namespace orchard::base::demangle
