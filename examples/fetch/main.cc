// fetch: declares one flag of each kind that the flag library offers, and a
// type of its own, then says what it would fetch. It fetches nothing.
#include <chrono>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "orchard/base/flag/flag.h"
#include "orchard/base/grove/grove.h"
#include "orchard/platform/strconv/strconv.h"

namespace flag = orchard::base::flag;
using namespace std::chrono_literals;

namespace {

// A type of the program's own: a host and a port, written HOST:PORT.
struct Endpoint {
  std::string host;
  std::uint64_t port = 0;
};

orchard::platform::errors::Error ParseEndpoint(std::string_view text, Endpoint* out) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) {
    return orchard::platform::errors::New("want HOST:PORT");
  }
  std::uint64_t port = 0;
  if (orchard::platform::strconv::ParseUint(text.substr(colon + 1), &port) || port > 65535) {
    return orchard::platform::errors::New("want a port from 0 to 65535");
  }
  *out = {std::string(text.substr(0, colon)), port};
  return {};
}

std::string FormatEndpoint(const Endpoint& e) { return e.host + ":" + std::to_string(e.port); }

// The four first kinds.
std::string* from = flag::String("from", "", "where to fetch from");
std::int64_t* retries = flag::Int("retries", 3, "how often to try again");
bool* verify = flag::Bool("verify", true, "check what arrives");
std::vector<std::string>* headers = flag::StringList("headers", {}, "extra request headers");

// The other kinds: a number with a fraction, a byte count, a time and a
// choice among words.
double* backoff = flag::Double("backoff", 1.5, "factor by which each wait grows");
std::uint64_t* max_bytes = flag::Uint64("max_bytes", 1 << 20, "stop after this many bytes");
std::chrono::nanoseconds* timeout = flag::Duration("timeout", 30s, "give up after this long");
std::string* format = flag::Choice("format", "text", {"text", "json", "raw"}, "how to print");

// The type of its own, in one line.
Endpoint* proxy = flag::Var("proxy", Endpoint{"localhost", 3128}, "the proxy to use",
                            {"endpoint", ParseEndpoint, FormatEndpoint});

}  // namespace

int main() {
  orchard::base::grove::Init();
  std::cout << "fetch " << *from << " as " << *format << " through " << FormatEndpoint(*proxy)
            << ", giving up after " << orchard::platform::strconv::FormatDuration(*timeout) << ": "
            << *retries << " retries, backoff " << *backoff << ", at most " << *max_bytes
            << " bytes, " << headers->size() << " headers, "
            << (*verify ? "verified" : "unverified") << "\n";
  return 0;
}
