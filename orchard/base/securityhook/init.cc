#include <atomic>

#include "orchard/base/securityhook/securityhook.h"
#include "orchard/platform/fs/fs.h"
#include "orchard/platform/net/net.h"

namespace orchard::base::securityhook {

void InitPackage() {
  static std::atomic<bool> done{false};
  if (done.exchange(true)) return;
  // The dial hook goes first: when its slot is taken, the panic stops the
  // process before the file slot is touched.
  platform::net::SetDialHook(CheckNetConnection);
  platform::fs::SetFileHook(CheckFileOperation);
}

}  // namespace orchard::base::securityhook
