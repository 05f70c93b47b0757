// Fuzz target: flag files, their content and how they include each other,
// through the public operations only: a set with -flagfile enabled parses
// "-flagfile=DIR/0.flags", where DIR is a small folder of files that the
// input fills.
//
// Input, split at NUL bytes: the contents of the files 0.flags, 1.flags,
// sub/2.flags and sub/3.flags, in that order (missing pieces leave a file
// out). Lines such as "-flagfile=1.flags", "-flagfile=../0.flags" or
// "-flagfile=2.flags" make them include each other, loops among them.
// The folder lives in memory where the system offers one (/dev/shm).
//
// Properties: parsing ends, neither panics nor throws; on success every
// flag prints its variable; on an error the set wrote the message and then
// its usage listing, as for any bad argument. A help request or the
// check-only switch in a file ends the process through
// platform::process::Exit; an exit hook turns that into an exception here,
// so the run goes on.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "fuzz/exit.h"
#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/flag_file.h"
#include "orchard/base/flag/internal/state.h"
#include "orchard/base/flag/value.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/platform/io/io.h"
#include "orchard/platform/panic/panic.h"

namespace orchard::fuzz {
namespace {

namespace flag = base::flag;

// The files the input fills, relative to the folder.
constexpr const char* kFiles[] = {"0.flags", "1.flags", "sub/2.flags", "sub/3.flags"};

std::string& Folder();

// Takes the folder and its files away when the run ends.
void RemoveFolder() {
  for (const char* file : kFiles) (void)std::remove((Folder() + "/" + file).c_str());
  (void)rmdir((Folder() + "/sub").c_str());
  (void)rmdir(Folder().c_str());
}

// The folder of the files, made once and removed when the run ends.
std::string& Folder() {
  static std::string* const kFolder = [] {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/flag_file_fuzz.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp failed", pattern);
    if (mkdir((pattern + "/sub").c_str(), 0700) != 0) Fail("mkdir failed", pattern);
    auto* folder = new std::string(pattern);
    std::atexit(RemoveFolder);
    return folder;
  }();
  return *kFolder;
}

// Writes the pieces into the files; a file without a piece is removed.
void WriteFiles(const std::vector<std::string>& pieces) {
  for (std::size_t i = 0; i < std::size(kFiles); ++i) {
    const std::string path = Folder() + "/" + kFiles[i];
    if (i >= pieces.size()) {
      (void)std::remove(path.c_str());
      continue;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << pieces[i];
  }
}

// The variables behind the declared flags; they outlive the set.
struct Variables {
  std::string a;
  std::int64_t n = 0;
  bool v = false;
  std::vector<std::string> list;
};

std::string Joined(const std::vector<std::string>& list) {
  std::string text;
  for (std::size_t i = 0; i < list.size(); ++i) text += (i == 0 ? "" : ",") + list[i];
  return text;
}

std::string ShownInput(const std::vector<std::string>& pieces) {
  std::string text = "files:";
  for (std::size_t i = 0; i < pieces.size() && i < std::size(kFiles); ++i) {
    text += std::string(" ") + kFiles[i] + "=" + Shown(pieces[i]);
  }
  return text;
}

void CheckFlagFile(const std::vector<std::string>& pieces) {
  const std::string shown = ShownInput(pieces);
  WriteFiles(pieces);
  Variables vars;
  std::unique_ptr<flag::FlagSet> set =
      flag::NewFlagSet("fuzz", flag::ErrorHandling::kOnErrorReturn);
  platform::io::StringWriter out;
  set->SetOutput(&out);
  set->DeclareFlag(flag::NewStringValue("x", &vars.a), "a", "a text");
  set->DeclareFlag(flag::NewIntValue(0, &vars.n), "n", "a number");
  set->DeclareFlag(flag::NewBoolValue(false, &vars.v), "v", "a switch");
  set->DeclareFlag(flag::NewStringListValue({}, &vars.list), "list", "a list");
  flag::EnableFlagFiles(*set);

  platform::errors::Error err;
  flag::internal::PackageState().only_check_args = false;
  try {
    err = set->Parse({"-flagfile=" + Folder() + "/0.flags"});
  } catch (const ExitRequested& exit) {
    // A help request (2) or the check-only switch after a clean parse (0).
    FUZZ_CHECK(exit.status == 2 || exit.status == 0,
               shown + ": exit status " + std::to_string(exit.status));
    return;
  } catch (const platform::panic::Panic& p) {
    Fail("Parse panicked", shown + ": " + p.Text());
  } catch (const std::exception& e) {
    Fail("Parse threw", shown + ": " + e.what());
  }

  auto printed = [&set](const char* name) { return set->Lookup(name)->value->String(); };
  FUZZ_CHECK(printed("a") == vars.a, shown + ": a prints " + Shown(printed("a")));
  FUZZ_CHECK(printed("n") == std::to_string(vars.n), shown + ": n prints wrongly");
  FUZZ_CHECK(printed("v") == (vars.v ? "true" : "false"), shown + ": v prints wrongly");
  FUZZ_CHECK(printed("list") == Joined(vars.list), shown + ": list prints wrongly");

  const std::string written = out.Str();
  if (!err) {
    FUZZ_CHECK(written.empty(), shown + ": success after output " + Shown(written));
    return;
  }
  FUZZ_CHECK(err != flag::ErrHelp() || written.starts_with("<AllFlags>") ||
                 written.starts_with("Usage of fuzz:\n"),
             shown + ": help request wrote " + Shown(written));
  if (err == flag::ErrHelp()) return;
  platform::io::StringWriter usage;
  set->SetOutput(&usage);
  flag::DefaultUsage(*set);
  FUZZ_CHECK(written == err.Message() + "\n" + usage.Str(),
             shown + ": error " + Shown(err.Message()) + " but output " + Shown(written));
}

}  // namespace
}  // namespace orchard::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orchard::fuzz::ThrowOnExit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orchard::fuzz::CheckFlagFile(
      orchard::fuzz::SplitAtNul(std::string_view(reinterpret_cast<const char*>(data), size)));
  return 0;
}
