#include <atomic>

#include "orchard/base/build/build.h"
#include "orchard/base/build/internal/linked.h"

namespace orchard::base::build {

constinit Stamp _BUILD_INFO(&internal::linked_BUILD_INFO);
constinit Stamp _BUILD_TOOL(&internal::linked_BUILD_TOOL);
constinit Stamp _BUILD_DIRECTORY(&internal::linked_BUILD_DIRECTORY);
constinit Stamp _BUILD_HOSTNAME(&internal::linked_BUILD_HOSTNAME);
constinit Stamp _BUILD_CLIENT(&internal::linked_BUILD_CLIENT);
constinit Stamp _BUILD_TIMESTAMP(&internal::linked_BUILD_TIMESTAMP);
constinit Stamp _BUILD_CLIENT_MINT_STATUS(&internal::linked_BUILD_CLIENT_MINT_STATUS);
constinit Stamp _BUILD_DEPOT_PATH(&internal::linked_BUILD_DEPOT_PATH);
constinit Stamp _BUILD_TARGET(&internal::linked_BUILD_TARGET);
constinit Stamp _BUILD_COMPILER(&internal::linked_BUILD_COMPILER);
constinit Stamp _CAIRN_SNAPSHOT(&internal::linked_CAIRN_SNAPSHOT);
constinit Stamp _CAIRN_USER(&internal::linked_CAIRN_USER);
constinit Stamp _CAIRN_WORKSPACE_ID(&internal::linked_CAIRN_WORKSPACE_ID);
constinit Stamp _CAIRN_WORKSPACE_NAME(&internal::linked_CAIRN_WORKSPACE_NAME);
constinit Stamp _VERIFIABLE(&internal::linked_VERIFIABLE);
constinit Stamp _BUILD_CHANGELIST(&internal::linked_BUILD_CHANGELIST);

const std::unordered_map<Stamp*, std::string>& DefaultValues() {
  static const auto* const kTable = new std::unordered_map<Stamp*, std::string>{
      {&_BUILD_INFO, "redacted@redacted:."},
      {&_BUILD_TOOL, "unknown"},
      {&_BUILD_DIRECTORY, "."},
      {&_BUILD_HOSTNAME, "redacted"},
      {&_BUILD_CLIENT, "redacted"},
      {&_BUILD_TIMESTAMP, "0"},
      {&_BUILD_CLIENT_MINT_STATUS, "unknown"},
      {&_BUILD_DEPOT_PATH, "redacted"},
      {&_BUILD_TARGET, "unknown"},
      {&_BUILD_COMPILER, "unknown"},
      {&_CAIRN_SNAPSHOT, "unknown"},
      {&_CAIRN_USER, "unknown"},
      {&_CAIRN_WORKSPACE_ID, "unknown"},
      {&_CAIRN_WORKSPACE_NAME, "unknown"},
      {&_VERIFIABLE, "0"},
  };
  return *kTable;
}

void InitPackage() {
  static std::atomic<bool> done{false};
  if (done.exchange(true)) return;
  for (const auto& [stamp, text] : DefaultValues()) {
    if (stamp->Empty()) *stamp = text;
  }
}

}  // namespace orchard::base::build
