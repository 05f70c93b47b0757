/*
 * Expands the list in stamps.inc twice, first into the Stamp variables and then into a table that
 * pairs each one with its default text. InitPackage uses the table to fill the stamps that are
 * still empty, while AllStamps lists the same stamps in table order.
 */
#include <atomic>

#include "orchard/base/build/build.h"
#include "orchard/base/build/internal/linked.h"
#include "orchard/base/build/internal/stamps.h"

namespace orchard::base::build {

#define ORCHARD_BUILD_STAMP_ENTRY(variable, link_name, default_text) \
  constinit Stamp variable(&internal::kLinked##link_name);
#include "orchard/base/build/stamps.inc"
#undef ORCHARD_BUILD_STAMP_ENTRY

namespace {

// A stamp with its default text, or nullptr for none.
struct StampDefault {
  Stamp* stamp;
  const char* text;
};

constexpr StampDefault kStamps[] = {
#define ORCHARD_BUILD_STAMP_ENTRY(variable, link_name, default_text) {&(variable), (default_text)},
#include "orchard/base/build/stamps.inc"
#undef ORCHARD_BUILD_STAMP_ENTRY
};

}  // namespace

const std::unordered_map<Stamp*, std::string>& DefaultValues() {
  static const auto* const kTable = [] {
    auto* table = new std::unordered_map<Stamp*, std::string>;
    for (const StampDefault& s : kStamps) {
      // A stamp with a null default gets no entry, so InitPackage leaves it empty if the build
      // supplied nothing.
      if (s.text != nullptr) table->emplace(s.stamp, s.text);
    }
    return table;
  }();
  return *kTable;
}

void InitPackage() {
  // The exchange sets the mark and reads its old value in one step, so a second call changes no
  // text until the mark is reset.
  if (internal::InitPackageRan().exchange(true)) return;
  for (const auto& [stamp, text] : DefaultValues()) {
    // Only length counts: a supplied " " has length 1 and is kept.
    if (stamp->Empty()) *stamp = text;
  }
}

namespace internal {

std::atomic<bool>& InitPackageRan() {
  static std::atomic<bool> ran{false};
  return ran;
}

const std::vector<Stamp*>& AllStamps() {
  static const auto* const kAll = [] {
    auto* all = new std::vector<Stamp*>;
    for (const StampDefault& s : kStamps) all->push_back(s.stamp);
    return all;
  }();
  return *kAll;
}

}  // namespace internal
}  // namespace orchard::base::build
