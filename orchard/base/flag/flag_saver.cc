#include "orchard/base/flag/flag_saver.h"

#include "orchard/base/flag/internal/state.h"

namespace orchard::base::flag {
namespace {

// Flags taken out of CommandLine, whose variables must stay reachable.
std::vector<std::shared_ptr<Flag>>& RetiredFlags() {
  static auto* const kRetired = new std::vector<std::shared_ptr<Flag>>();
  return *kRetired;
}

}  // namespace

void FlagSaver::CopySetFields(const FlagSet& from, FlagSet& to) {
  to.usage_hook_ = from.usage_hook_;
  to.name_ = from.name_;
  to.parsed_ = from.parsed_;
  to.actual_ = from.actual_;
  to.formal_ = from.formal_;
  to.args_ = from.args_;
  to.next_arg_ = from.next_arg_;
  to.error_handling_ = from.error_handling_;
  to.output_ = from.output_;
  to.undefineds_ = from.undefineds_;
  to.print_filter_ = from.print_filter_;
}

FlagSaver::FlagSaver() {
  internal::State& state = internal::Package();
  const FlagSet& set = *state.command_line;
  CopySetFields(set, set_);
  for (const auto& [name, flag] : set_.formal_) values_.emplace_back(flag, flag->value->String());
  if (state.undef_ok != nullptr) undef_ok_ = *state.undef_ok;
  if (state.imported != nullptr) {
    imported_ = std::make_unique<std::set<std::string>>(*state.imported);
  }
  replaceable_flags_ = state.replaceable_flags;
  command_line_usage_ = state.command_line_usage;
  only_check_args_ = state.only_check_args;
  parsed_ = state.parsed;
  import_done_ = state.import_done;
}

FlagSaver::~FlagSaver() {
  internal::State& state = internal::Package();
  FlagSet& set = *state.command_line;
  for (const auto& [name, flag] : set.formal_) {
    auto it = set_.formal_.find(name);
    if (it == set_.formal_.end() || it->second != flag) RetiredFlags().push_back(flag);
  }
  CopySetFields(set_, set);
  for (const auto& [flag, text] : values_) {
    // The text came from the value itself, so it parses back; a value left
    // as it was is not set again, since not every text survives a round
    // trip (a list of one empty text reads as the empty list).
    if (flag->value->String() != text) (void)flag->value->Set(text);
  }
  if (state.undef_ok != nullptr) *state.undef_ok = std::move(undef_ok_);
  state.imported = std::move(imported_);
  state.replaceable_flags = std::move(replaceable_flags_);
  state.command_line_usage = std::move(command_line_usage_);
  state.only_check_args = only_check_args_;
  state.parsed = parsed_;
  state.import_done = import_done_;
}

}  // namespace orchard::base::flag
