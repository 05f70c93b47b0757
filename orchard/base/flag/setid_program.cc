// A program on the flag library for setid_test, which runs it as a
// set-user-id program: it offers flag files and -fromenv, parses its
// command line and writes its effective user id and the flag -text, so
// that the test can tell whether the system honoured the set-id bit and
// what the program read.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/flag_file.h"
#include "orchard/base/flag/from_env.h"
#include "orchard/platform/process/process.h"

int main() {
  namespace flag = orchard::base::flag;
  flag::EnableFlagFiles();
  flag::EnableFromEnv();
  std::string* text = flag::String("text", "", "a text");
  flag::Parse();
  std::printf("euid=%u text=%s\n", static_cast<unsigned>(::geteuid()), text->c_str());
  // Ends at once: a set-id process may not be inspected, so a sanitizer
  // build's leak check at exit could only fail.
  orchard::platform::process::Exit(0);
}
