#include "orchard/base/demangle/demangle.h"

namespace orchard::base::demangle {
namespace {

constexpr std::string_view kNewSchemePrefix = "orchard..z2f";
constexpr std::string_view kOldSchemePrefix = "orchard_";
constexpr std::string_view kImportSuffix = "..import";
constexpr std::string_view kMainInit = "__go_init_main";

}  // namespace

bool HasMangledPackagePath(std::string_view pp) { return pp.starts_with(kNewSchemePrefix); }

bool isMangledName(std::string_view name) {
  return HasMangledPackagePath(name) || name.starts_with(kOldSchemePrefix) ||
         name.ends_with(kImportSuffix) || name == kMainInit;
}

std::string DemanglePackagePath(std::string_view mangledName) {
  if (HasMangledPackagePath(mangledName)) return NewDemangle(mangledName);
  return OldDemangle(mangledName);
}

std::string OldDemangle(std::string_view mangledName) {
  std::string out(mangledName);
  for (char& c : out) {
    if (c == '_') c = '/';
  }
  return out;
}

}  // namespace orchard::base::demangle
