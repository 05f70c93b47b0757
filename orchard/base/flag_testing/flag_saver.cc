#include "orchard/base/flag_testing/flag_saver.h"

#include "orchard/base/flag/internal/state.h"
#include "orchard/base/flag/internal/value_access.h"
#include "orchard/platform/stdflag/internal/registry.h"

namespace orchard::base::flag_testing {
namespace {

using flag::internal::FlagSetAccess;
using flag::internal::ValueAccess;
using platform::stdflag::internal::TheRegistry;

// Flags taken out of CommandLine, whose variables must stay reachable.
std::vector<std::shared_ptr<flag::Flag>>& RetiredFlags() {
  static auto* const kRetired = new std::vector<std::shared_ptr<flag::Flag>>();
  return *kRetired;
}

// Gives `value` the text `text` again. The text came from the value itself,
// so it parses back; a value left as it was is not set again, since not
// every text survives a round trip (a list of one empty text reads as the
// empty list).
void PutBack(platform::stdflag::Value& value, const std::string& text) {
  if (value.String() != text) (void)value.Set(text);
}

}  // namespace

FlagSaver::FlagSaver() {
  flag::internal::State& state = flag::internal::PackageState();
  const flag::FlagSet& set = *state.command_line;
  FlagSetAccess::CopyFields(set, set_);
  for (const auto& [name, flag] : FlagSetAccess::Formal(set_)) {
    values_.push_back({flag, *flag, flag->value->String(), flag->value->Get()});
  }
  if (state.undef_ok != nullptr) undef_ok_ = *state.undef_ok;
  if (state.imported != nullptr) {
    imported_ = std::make_unique<std::set<std::string>>(*state.imported);
  }
  replaceable_flags_ = state.replaceable_flags;
  command_line_usage_ = state.command_line_usage;
  only_check_args_ = state.only_check_args;
  parsed_ = state.parsed;
  import_done_ = state.import_done;
  for (const auto& [name, flag] : TheRegistry().flags) {
    platform_flags_.emplace_back(flag, flag.value->String());
  }
  platform_parsed_ = TheRegistry().parsed;
}

FlagSaver::~FlagSaver() {
  flag::internal::State& state = flag::internal::PackageState();
  flag::FlagSet& set = *state.command_line;
  const flag::FlagMap& saved = FlagSetAccess::Formal(set_);
  for (const auto& [name, flag] : FlagSetAccess::Formal(set)) {
    auto it = saved.find(name);
    if (it == saved.end() || it->second != flag) RetiredFlags().push_back(flag);
  }
  FlagSetAccess::CopyFields(set_, set);
  for (auto& value : values_) {
    // The record is shared with the set, so what Hide and the checks change
    // in it is put back here, not by the copy of the set's fields.
    *value.flag = std::move(value.record);
    if (!ValueAccess::Restore(*value.flag->value, value.typed)) {
      PutBack(*value.flag->value, value.text);
    }
  }
  if (state.undef_ok != nullptr) *state.undef_ok = std::move(undef_ok_);
  state.imported = std::move(imported_);
  state.replaceable_flags = std::move(replaceable_flags_);
  state.command_line_usage = std::move(command_line_usage_);
  state.only_check_args = only_check_args_;
  state.parsed = parsed_;
  state.import_done = import_done_;

  platform::stdflag::internal::Registry& registry = TheRegistry();
  registry.flags.clear();
  for (auto& [flag, text] : platform_flags_) {
    PutBack(*flag.value, text);
    registry.flags.emplace(flag.name, std::move(flag));
  }
  registry.parsed = platform_parsed_;
}

}  // namespace orchard::base::flag_testing
