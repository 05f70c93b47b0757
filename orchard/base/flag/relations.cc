#include "orchard/base/flag/relations.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "orchard/base/flag/internal/relation_checks.h"
#include "orchard/base/flag/internal/state.h"
#include "orchard/base/flag/internal/value_access.h"
#include "orchard/platform/panic/panic.h"

namespace orchard::base::flag {
namespace {

using Kind = FlagRelation::Kind;
using internal::FlagSetAccess;

// Writes `text` and a line end to the set's output, then panics with it, as
// a refused redefinition does.
[[noreturn]] void Refuse(const FlagSet& set, const std::string& text) {
  (void)set.Output().Write(set.Name() + " " + text + "\n");  // the panic follows regardless
  platform::panic::Raise(set.Name() + " " + text);
}

// The record of the flag of `set` that views `variable`; panics when none does.
std::shared_ptr<Flag> FlagOf(const FlagSet& set, const void* variable) {
  for (const auto& [name, flag] : FlagSetAccess::Formal(set)) {
    if (variable != nullptr && flag->value != nullptr &&
        internal::ValueAccess::Variable(*flag->value) == variable) {
      return flag;
    }
  }
  platform::panic::Raise(set.Name() + " flag relation: not the variable of a flag of the set");
}

// Every rule of the set, `extra` among them.
std::vector<FlagRelation> AllRelations(const FlagSet& set, const FlagRelation& extra) {
  std::vector<FlagRelation> all{extra};
  for (const auto& [name, flag] : FlagSetAccess::Formal(set)) {
    all.insert(all.end(), flag->relations.begin(), flag->relations.end());
  }
  return all;
}

// "-a, -b, -c" for the given names.
std::string Listed(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "-" : ", -") + name;
  return text;
}

// Refuses `relation` when, with the set's other rules and its required
// flags, no command line can satisfy it: two flags that exclude each other
// (Excludes, or a shared group) both needed by one flag (following Needs
// from flag to flag) or both required, or a OneOf group none of whose
// members can be set beside the required flags.
void RefuseContradiction(const FlagSet& set, const FlagRelation& relation) {
  std::set<std::pair<std::string, std::string>> excluded;
  std::map<std::string, std::set<std::string>> needs;
  for (const FlagRelation& rule : AllRelations(set, relation)) {
    if (rule.kind == Kind::kNeeds) {
      needs[rule.names[0]].insert(rule.names[1]);
      continue;
    }
    for (const std::string& a : rule.names) {
      for (const std::string& b : rule.names) {
        if (a != b) excluded.emplace(a, b);
      }
    }
  }
  // The flags that setting `from` brings: itself and all it needs, in turn.
  auto closure = [&needs](const std::string& from) {
    std::set<std::string> reached{from};
    std::vector<std::string> todo{from};
    while (!todo.empty()) {
      const std::string at = todo.back();
      todo.pop_back();
      for (const std::string& next : needs[at]) {
        if (reached.insert(next).second) todo.push_back(next);
      }
    }
    return reached;
  };
  auto first_clash = [&excluded](const std::set<std::string>& flags) {
    for (const auto& [a, b] : excluded) {
      if (flags.contains(a) && flags.contains(b)) return std::make_pair(a, b);
    }
    return std::pair<std::string, std::string>{};
  };
  std::set<std::string> required;
  for (const auto& [name, flag] : FlagSetAccess::Formal(set)) {
    if (!flag->required) continue;
    const std::set<std::string> brought = closure(name);
    required.insert(brought.begin(), brought.end());
  }
  if (auto [a, b] = first_clash(required); !a.empty()) {
    Refuse(set, "flag relations contradict: -" + a + " and -" + b +
                    " are required, and exclude each other");
  }
  // A OneOf group needs one member set: refused when each member, with
  // what it brings, clashes with the required flags.
  for (const FlagRelation& rule : AllRelations(set, relation)) {
    if (rule.kind != Kind::kExactlyOne) continue;
    bool any_fits = false;
    for (const std::string& member : rule.names) {
      std::set<std::string> together = closure(member);
      together.insert(required.begin(), required.end());
      any_fits = any_fits || first_clash(together).first.empty();
    }
    if (!any_fits) {
      Refuse(set, "flag relations contradict: exactly one of " + Listed(rule.names) +
                      " is required, and each clashes with the required flags");
    }
  }
  for (const auto& [from, unused] : needs) {
    auto [a, b] = first_clash(closure(from));
    if (a.empty()) continue;
    if (a == from || b == from) {
      Refuse(set, "flag relations contradict: -" + from + " needs -" + (a == from ? b : a) +
                      ", which it excludes");
    }
    Refuse(set, "flag relations contradict: -" + from + " needs -" + a + " and -" + b +
                    ", which exclude each other");
  }
}

// Checks and attaches a rule over the flags of `variables` to the first
// one's record.
void Relate(FlagSet& set, Kind kind, std::initializer_list<const void*> variables) {
  std::vector<std::shared_ptr<Flag>> flags;
  FlagRelation relation{.kind = kind, .names = {}};
  for (const void* variable : variables) {
    std::shared_ptr<Flag> flag = FlagOf(set, variable);
    for (const std::string& name : relation.names) {
      if (name == flag->name) Refuse(set, "flag relation names -" + name + " twice");
    }
    relation.names.push_back(flag->name);
    flags.push_back(std::move(flag));
  }
  if (flags.size() < 2) Refuse(set, "flag group of fewer than two flags");
  RefuseContradiction(set, relation);
  flags.front()->relations.push_back(std::move(relation));
}

}  // namespace

void Excludes(const void* a, const void* b) { Excludes(CommandLine(), a, b); }
void Excludes(FlagSet& set, const void* a, const void* b) { Relate(set, Kind::kExcludes, {a, b}); }
void Needs(const void* a, const void* b) { Needs(CommandLine(), a, b); }
void Needs(FlagSet& set, const void* a, const void* b) { Relate(set, Kind::kNeeds, {a, b}); }
void OneOf(std::initializer_list<const void*> variables) { OneOf(CommandLine(), variables); }
void OneOf(FlagSet& set, std::initializer_list<const void*> variables) {
  Relate(set, Kind::kExactlyOne, variables);
}
void AtMostOne(std::initializer_list<const void*> variables) {
  AtMostOne(CommandLine(), variables);
}
void AtMostOne(FlagSet& set, std::initializer_list<const void*> variables) {
  Relate(set, Kind::kAtMostOne, variables);
}

namespace internal {

std::string Placed(const Places& places, const std::vector<std::string>& names,
                   const std::string& piece) {
  std::string prefix;
  std::set<std::string> seen;
  for (const std::string& name : names) {
    auto at = places.find(name);
    if (at == places.end() || at->second.empty() || !seen.insert(at->second).second) continue;
    prefix += (prefix.empty() ? "" : ", ") + at->second;
  }
  return prefix.empty() ? piece : prefix + ": " + piece;
}

std::vector<std::string> BrokenRelations(const FlagSet& set, const Flag& flag,
                                         const Places& places) {
  const FlagMap& actual = FlagSetAccess::Actual(set);
  std::vector<std::string> broken;
  for (const FlagRelation& relation : flag.relations) {
    std::vector<std::string> given;
    for (const std::string& name : relation.names) {
      if (actual.contains(name)) given.push_back(name);
    }
    const std::string& first = relation.names[0];
    const std::string& second = relation.names[1];
    switch (relation.kind) {
      case Kind::kExcludes:
        if (given.size() == 2) {
          broken.push_back(Placed(places, given, "-" + first + " excludes -" + second));
        }
        break;
      case Kind::kNeeds:
        if (actual.contains(first) && !actual.contains(second)) {
          broken.push_back(Placed(places, given, "-" + first + " needs -" + second));
        }
        break;
      case Kind::kExactlyOne:
      case Kind::kAtMostOne:
        if (given.empty() && relation.kind == Kind::kExactlyOne) {
          broken.push_back("exactly one of " + Listed(relation.names) + " is required");
        } else if (given.size() > 1) {
          broken.push_back(Placed(places, given,
                                  "only one of " + Listed(relation.names) +
                                      " may be given (given: " + Listed(given) + ")"));
        }
        break;
    }
  }
  return broken;
}

}  // namespace internal
}  // namespace orchard::base::flag
