// Flag sets: creation, output, visiting and lookup, and the questions asked
// of a flag's value.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "orchard/base/flag/flag.h"
#include "orchard/platform/io/io.h"
#include "orchard/platform/panic/panic.h"

namespace orchard::base::flag {

FlagSet::FlagSet(std::string name, ErrorHandling handling) : name_(std::move(name)) {
  switch (handling) {
    case ErrorHandling::kOnErrorReturn:
    case ErrorHandling::kOnErrorExit:
    case ErrorHandling::kOnErrorPanic:
      error_handling_ = handling;
      return;
  }
  platform::panic::Raise("errorHandling out of range");
}

std::unique_ptr<FlagSet> NewFlagSet(std::string set_name, ErrorHandling handling) {
  return std::make_unique<FlagSet>(std::move(set_name), handling);
}

platform::io::Writer& FlagSet::Output() const {
  return output_ != nullptr ? *output_ : platform::io::Stderr();
}

void FlagSet::VisitAll(const std::function<void(const Flag&)>& fn) const {
  // The list is taken first: flags installed by fn are not visited.
  for (const std::shared_ptr<Flag>& flag : SortFlags(formal_)) fn(*flag);
}

void FlagSet::Visit(const std::function<void(const Flag&)>& fn) const {
  for (const std::shared_ptr<Flag>& flag : SortFlags(actual_)) fn(*flag);
}

const Flag* FlagSet::Lookup(const std::string& flag_name) const {
  return FindFormal(flag_name).get();
}

const Flag* FlagSet::LookupActual(const std::string& flag_name) const {
  auto it = actual_.find(flag_name);
  return it == actual_.end() ? nullptr : it->second.get();
}

bool FlagSet::Hide(const std::string& flag_name) {
  std::shared_ptr<Flag> flag = FindFormal(flag_name);
  if (flag == nullptr) return false;
  flag->hidden = true;
  return true;
}

std::shared_ptr<Flag> FlagSet::FindFormal(const std::string& flag_name) const {
  auto it = formal_.find(flag_name);
  return it == formal_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<Flag>> SortFlags(const FlagMap& flags) {
  std::vector<std::shared_ptr<Flag>> list;
  list.reserve(flags.size());
  for (const auto& entry : flags) list.push_back(entry.second);
  // Byte order: compare as unsigned bytes, whatever the sign of char.
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return std::string_view(a->name) < std::string_view(b->name);
  });
  return list;
}

// A flag built without a value object answers like a value that offers
// nothing.

bool IsBoolean(const Flag* flag) {
  return flag != nullptr && flag->value != nullptr && flag->value->IsBoolFlag();
}

std::optional<std::string> TypeDescriptionOf(const Flag* flag) {
  if (flag == nullptr || flag->value == nullptr) return std::nullopt;
  return flag->value->TypeDescription();
}

}  // namespace orchard::base::flag
