// The entry of varnlet-record: varnlet-record -o FILE -- COMMAND [ARG...].
#include <string>
#include <vector>

#include "orchard/platform/io/io.h"
#include "orchard/platform/process/process.h"
#include "tools/varnlet_record/record.h"

int main(int argc, char** argv) {
  // A closed standard descriptor would be taken by the first file opened,
  // the transcript, and receive what was meant for the stream.
  orchard::platform::process::OpenClosedStandardDescriptors();
  namespace record = tools::varnlet_record;
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::string error;
  const std::optional<record::Options> options = record::ParseArgs(args, &error);
  if (options && options->help) {
    return orchard::platform::io::Stdout().Write(record::HelpText()) ? 1 : 0;
  }
  int status = record::kUsageExitStatus;
  if (options) status = record::Record(*options, &error);
  if (!error.empty()) {
    (void)orchard::platform::io::Stderr().Write("varnlet-record: " + error + "\n");
  }
  return status;
}
