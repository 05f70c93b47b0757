#include "orchard/base/flag/flag_saver.h"

#include "orchard/base/flag/internal/state.h"

namespace orchard::base::flag {

FlagSaver::FlagSaver() {
  internal::State& state = internal::Package();
  const FlagSet& set = *state.command_line;
  usage_hook_ = set.usage_hook_;
  name_ = set.name_;
  set_parsed_ = set.parsed_;
  actual_ = set.actual_;
  formal_ = set.formal_;
  args_ = set.args_;
  next_arg_ = set.next_arg_;
  error_handling_ = set.error_handling_;
  output_ = set.output_;
  undefineds_ = set.undefineds_;
  print_filter_ = set.print_filter_;
  for (const auto& [name, flag] : formal_) values_.emplace_back(flag, flag->value->String());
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
  // Values whose variables must stay reachable after their flags are gone.
  static auto* const kRetired = new std::vector<std::shared_ptr<Flag>>();
  internal::State& state = internal::Package();
  FlagSet& set = *state.command_line;
  for (const auto& [name, flag] : set.formal_) {
    auto it = formal_.find(name);
    if (it == formal_.end() || it->second != flag) kRetired->push_back(flag);
  }
  set.usage_hook_ = std::move(usage_hook_);
  set.name_ = std::move(name_);
  set.parsed_ = set_parsed_;
  set.actual_ = std::move(actual_);
  set.formal_ = std::move(formal_);
  set.args_ = std::move(args_);
  set.next_arg_ = next_arg_;
  set.error_handling_ = error_handling_;
  set.output_ = output_;
  set.undefineds_ = std::move(undefineds_);
  set.print_filter_ = std::move(print_filter_);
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
