#include "orchard/base/flag/internal/declared_last.h"

namespace orchard::base::flag::internal {
namespace {

// Its own slot rather than a field of the package state: the package state
// declares a flag while it is being made.
struct Slot {
  FlagSet* set = nullptr;
  std::weak_ptr<Flag> flag;
};

Slot& TheSlot() {
  static Slot* slot = new Slot();  // never destroyed
  return *slot;
}

}  // namespace

void NoteDeclared(FlagSet& set, const std::shared_ptr<Flag>& flag) {
  TheSlot().set = &set;
  TheSlot().flag = flag;
}

DeclaredLast LastDeclared() { return {.set = TheSlot().set, .flag = TheSlot().flag.lock()}; }

}  // namespace orchard::base::flag::internal
