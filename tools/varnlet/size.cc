// The size hazard: one message far larger than a pipe's buffer.
#include <string>

#include "orchard/platform/io/io.h"
#include "tools/varnlet/hazard_lines.h"
#include "tools/varnlet/hazards.h"
#include "tools/varnlet/message.h"

namespace tools::varnlet {

namespace platform = orchard::platform;

void WriteLargeMessage(std::int64_t n) {
  if (n > kMaxBodySize) {
    RefuseNumber("LARGE_MESSAGE", n, "a body size of at most 268435456 bytes");
  }
  std::string body(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
  std::string line = BodyMessageText(std::move(body));
  line += '\n';
  WriteIgnoringFailure(platform::io::Stdout(), line);
}

}  // namespace tools::varnlet
