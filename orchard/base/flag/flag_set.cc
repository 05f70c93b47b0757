// Flag sets: creation, output, visiting and lookup, and the questions asked
// of a flag's value.
#include <algorithm>
#include <string_view>

#include "orchard/base/flag/flag.h"
#include "orchard/platform/io/io.h"
#include "orchard/platform/panic/panic.h"

namespace orchard::base::flag {

std::unique_ptr<FlagSet> NewFlagSet(std::string set_name, ErrorHandling handling) {
  auto set = std::make_unique<FlagSet>();
  set->name = std::move(set_name);
  set->setErrorHandling(handling);
  return set;
}

void FlagSet::setErrorHandling(ErrorHandling handling) {
  if (handling != OnErrorReturn && handling != OnErrorExit && handling != OnErrorPanic) {
    platform::panic::Raise("errorHandling out of range");
  }
  errorHandling = handling;
}

platform::io::Writer& FlagSet::Output() const {
  return output != nullptr ? *output : platform::io::Stderr();
}

void FlagSet::VisitAll(const std::function<void(Flag&)>& fn) const {
  // The list is taken first: flags installed by fn are not visited.
  for (const std::shared_ptr<Flag>& flag : sortFlags(formal.get())) fn(*flag);
}

Flag* FlagSet::Lookup(const std::string& flag_name) const {
  if (formal == nullptr) return nullptr;
  auto it = formal->find(flag_name);
  return it == formal->end() ? nullptr : it->second.get();
}

std::vector<std::shared_ptr<Flag>> sortFlags(
    const std::map<std::string, std::shared_ptr<Flag>>* flags) {
  std::vector<std::shared_ptr<Flag>> list;
  if (flags == nullptr) return list;
  list.reserve(flags->size());
  for (const auto& entry : *flags) list.push_back(entry.second);
  // Byte order: compare as unsigned bytes, whatever the sign of char.
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return std::string_view(a->Name) < std::string_view(b->Name);
  });
  return list;
}

bool IsBoolean(const Flag* flag) {
  if (flag == nullptr) return false;
  const auto* boolean = dynamic_cast<const BoolFlag*>(flag->Value.get());
  return boolean != nullptr && boolean->IsBoolFlag();
}

std::pair<std::string, bool> hasTypeDescription(const Flag* flag) {
  if (flag == nullptr) return {"", false};
  const auto* described = dynamic_cast<const ValueWithTypeDescription*>(flag->Value.get());
  if (described == nullptr) return {"", false};
  return {described->TypeDescription(), true};
}

}  // namespace orchard::base::flag
