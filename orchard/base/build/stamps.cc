#include <atomic>

#include "orchard/base/build/build.h"
#include "orchard/base/build/internal/linked.h"
#include "orchard/base/build/internal/stamps.h"

namespace orchard::base::build {

constinit Stamp build_info(&internal::kLinkedBuildInfo);
constinit Stamp build_tool(&internal::kLinkedBuildTool);
constinit Stamp build_directory(&internal::kLinkedBuildDirectory);
constinit Stamp build_hostname(&internal::kLinkedBuildHostname);
constinit Stamp build_client(&internal::kLinkedBuildClient);
constinit Stamp build_timestamp(&internal::kLinkedBuildTimestamp);
constinit Stamp build_client_mint_status(&internal::kLinkedBuildClientMintStatus);
constinit Stamp build_depot_path(&internal::kLinkedBuildDepotPath);
constinit Stamp build_target(&internal::kLinkedBuildTarget);
constinit Stamp build_compiler(&internal::kLinkedBuildCompiler);
constinit Stamp cairn_snapshot(&internal::kLinkedCairnSnapshot);
constinit Stamp cairn_user(&internal::kLinkedCairnUser);
constinit Stamp cairn_workspace_id(&internal::kLinkedCairnWorkspaceId);
constinit Stamp cairn_workspace_name(&internal::kLinkedCairnWorkspaceName);
constinit Stamp verifiable(&internal::kLinkedVerifiable);
constinit Stamp build_changelist(&internal::kLinkedBuildChangelist);

const std::unordered_map<Stamp*, std::string>& DefaultValues() {
  static const auto* const kTable = new std::unordered_map<Stamp*, std::string>{
      {&build_info, "redacted@redacted:."},
      {&build_tool, "unknown"},
      {&build_directory, "."},
      {&build_hostname, "redacted"},
      {&build_client, "redacted"},
      {&build_timestamp, "0"},
      {&build_client_mint_status, "unknown"},
      {&build_depot_path, "redacted"},
      {&build_target, "unknown"},
      {&build_compiler, "unknown"},
      {&cairn_snapshot, "unknown"},
      {&cairn_user, "unknown"},
      {&cairn_workspace_id, "unknown"},
      {&cairn_workspace_name, "unknown"},
      {&verifiable, "0"},
  };
  return *kTable;
}

void InitPackage() {
  if (internal::InitPackageRan().exchange(true)) return;
  for (const auto& [stamp, text] : DefaultValues()) {
    if (stamp->Empty()) *stamp = text;
  }
}

namespace internal {

std::atomic<bool>& InitPackageRan() {
  static std::atomic<bool> ran{false};
  return ran;
}

const std::vector<Stamp*>& AllStamps() {
  static const auto* const kAll = new std::vector<Stamp*>{
      &build_info,         &build_tool,           &build_directory,
      &build_hostname,     &build_client,         &build_timestamp,
      &build_client_mint_status, &build_depot_path, &build_target,
      &build_compiler,     &cairn_snapshot,       &cairn_user,
      &cairn_workspace_id, &cairn_workspace_name, &verifiable,
      &build_changelist,
  };
  return *kAll;
}

}  // namespace internal
}  // namespace orchard::base::build
