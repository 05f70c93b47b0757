/*
 * Replaces the package state's privileged-start function with one of fixed answer for a scope. The
 * old pointer is saved in the initialiser, before the body overwrites it.
 */
#include "orchard/base/flag/testing_support/privileged.h"

#include "orchard/base/flag/internal/state.h"

namespace orchard::base::flag::testing_support {
namespace {

bool Yes() { return true; }
bool No() { return false; }

}  // namespace

ScopedPrivilegedStart::ScopedPrivilegedStart(bool privileged)
    : saved_(internal::PackageState().privileged_start) {
  internal::PackageState().privileged_start = privileged ? &Yes : &No;
}

ScopedPrivilegedStart::~ScopedPrivilegedStart() {
  internal::PackageState().privileged_start = saved_;
}

}  // namespace orchard::base::flag::testing_support
