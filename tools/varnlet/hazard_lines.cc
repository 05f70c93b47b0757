#include "tools/varnlet/hazard_lines.h"

#include "orchard/platform/process/process.h"
#include "orchard/platform/strconv/decimal.h"
#include "tools/varnlet/hazards.h"
#include "tools/varnlet/message.h"

namespace tools::varnlet {

namespace platform = orchard::platform;

std::string Numbered(std::string_view prefix, std::int64_t n, std::string_view suffix) {
  std::string text(prefix.size() + platform::strconv::DecimalSize(n) + suffix.size(), '\0');
  char* p = text.data();
  p = std::copy(prefix.begin(), prefix.end(), p);
  p = platform::strconv::PutDecimal(p, n);
  std::copy(suffix.begin(), suffix.end(), p);
  return text;
}

std::string OutputText(std::int64_t i) {
  return BodyMessageText(Numbered("An output message: ", i, "."));
}

std::string StatusText(std::int64_t i) {
  return BodyMessageText(Numbered("A status message: ", i, "."));
}

void WriteIgnoringFailure(platform::io::Writer& stream, std::string_view text) {
  (void)stream.Write(text);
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
