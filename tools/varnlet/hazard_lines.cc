#include "tools/varnlet/hazard_lines.h"

#include <string>

#include "orchard/platform/process/process.h"
#include "tools/varnlet/hazards.h"
#include "tools/varnlet/message.h"
#include "tools/varnlet/numbered.h"

namespace tools::varnlet {

namespace platform = orchard::platform;

Line& EncodeBodyLine(std::string_view prefix, std::int64_t n, std::string_view suffix) {
  outputmessage::OutputMessage& msg = SetBodyOnly(prefix, n, suffix);
  RenewOutputMessage(msg);
  Line& line = TheLine();
  line.Encode(msg);
  return line;
}

Line& EncodeOutputLine(std::int64_t i) { return EncodeBodyLine("An output message: ", i, "."); }

Line& EncodeStatusLine(std::int64_t i) { return EncodeBodyLine("A status message: ", i, "."); }

void WriteIgnoringFailure(platform::io::Writer& stream, std::string_view text) {
  (void)stream.Write(text);
}

void WriteLineIgnoringFailure(platform::io::Writer& stream, Line& line) {
  line.Append("\n");
  (void)line.WriteTo(stream);
}

void RefuseNumber(std::string_view scenario, std::int64_t n, std::string_view takes) {
  std::string text(scenario);
  text += Numbered(": -b ", n, " is out of range: ");
  text += takes;
  text += ".\n";
  WriteIgnoringFailure(platform::io::Stderr(), text);
  platform::process::Exit(kRefusedNumberExitStatus);
}

}  // namespace tools::varnlet
