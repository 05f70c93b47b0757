// serve: a tool that takes its flags from files and the environment too,
// and whose flags say which values they accept and which go together.
//
//   serve -root=DIR [-port=N] [-workers=N] [-cert=FILE -key=FILE]
//         [-quiet | -verbose] [-flagfile=FILE] [-fromenv=NAMES]
//
// SERVE_PORT in the environment gives the port when no argument does.
#include <bit>
#include <cstdint>
#include <iostream>
#include <string>

#include "orchard/base/flag/checked.h"
#include "orchard/base/flag/env_var.h"
#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/flag_file.h"
#include "orchard/base/flag/from_env.h"
#include "orchard/base/flag/relations.h"
#include "orchard/base/grove/grove.h"

namespace flag = orchard::base::flag;

namespace {

// Its own variable, read when no argument sets it; checked as any value.
std::int64_t* port =
    flag::Checked(flag::EnvVar(flag::Int("port", 8080, "port to listen on"), "SERVE_PORT"),
                  flag::InRange<std::int64_t>(1, 65535));
// A check of the program's own: a test of the value and what it wants.
std::uint64_t* workers = flag::Checked(
    flag::Uint64("workers", 4, "threads that answer requests"),
    flag::Check<std::uint64_t>{.holds = [](const std::uint64_t& n) { return std::has_single_bit(n); },
                               .want = "want a power of two"});
// No default will do: the command line must give it.
std::string* root = flag::Required(flag::String("root", "", "folder to serve"));
// Flags that go together, or not: see main.
std::string* cert = flag::String("cert", "", "TLS certificate file");
std::string* key = flag::String("key", "", "TLS private key file");
bool* quiet = flag::Bool("quiet", false, "log nothing");
bool* verbose = flag::Bool("verbose", false, "log every request");

}  // namespace

int main() {
  // -flagfile, -fromenv and -tryfromenv, for this program only.
  flag::EnableFlagFiles();
  flag::EnableFromEnv();
  // A key and a certificate come together; -quiet and -verbose never do.
  flag::Needs(key, cert);
  flag::Needs(cert, key);
  flag::Excludes(quiet, verbose);
  orchard::base::grove::Init();
  std::cout << "serving " << *root << " on port " << *port << " with " << *workers
            << " workers\n";
  return 0;
}
