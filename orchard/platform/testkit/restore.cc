/*
 * Reads the arguments and exit hook on construction and sets both again on destruction, whatever
 * changed them between.
 */
#include "orchard/platform/testkit/restore.h"

namespace orchard::platform::testkit {

ProcessSaver::ProcessSaver()
    : args_(process::Args()), exit_hook_(process::ExitHookForTesting()) {}

ProcessSaver::~ProcessSaver() {
  process::SetArgsForTesting(std::move(args_));
  process::SetExitHookForTesting(exit_hook_);
}

}  // namespace orchard::platform::testkit
