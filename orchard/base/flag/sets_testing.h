// Test support for the tests of flag sets, declarations and listings.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "orchard/base/flag/flag.h"
#include "orchard/platform/callstack/callstack.h"
#include "orchard/platform/io/io.h"
#include "orchard/platform/panic/panic.h"
#include "orchard/platform/process/process.h"
#include "orchard/platform/testkit/capture.h"

namespace orchard::base::flag::testing_support {

// Runs `declare` below a frame named `caller`, the way the initialisation of
// the package `caller` belongs to declares its flags.
template <typename Fn>
auto DeclareFrom(const char* caller, Fn&& declare) {
  platform::callstack::Frame frame(caller);
  return std::forward<Fn>(declare)();
}

// The text of the panic that `fn` raises, or "<no panic>".
inline std::string PanicText(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const platform::panic::Panic& p) {
    return p.Text();
  }
  return "<no panic>";
}

// A value of no kind of the library: its text is fixed, and it offers the
// optional capabilities only when a subclass adds them.
class FakeValue : public Value {
 public:
  explicit FakeValue(std::string text) : text_(std::move(text)) {}
  DynamicValue Get() const override { return {}; }
  platform::errors::Error Set(std::string_view) override { return {}; }
  std::string String() const override { return text_; }

 private:
  std::string text_;
};

// Declares into `set` a flag whose value is a FakeValue with text
// `def_value`, as the package `import_path` would declare it from its
// initialisation.
inline void DeclareFake(FlagSet& set, const std::string& name, const std::string& import_path,
                        const std::string& def_value = "", const std::string& usage = "") {
  const std::string caller = import_path + ".init";
  platform::callstack::Frame package(caller);
  platform::callstack::Frame declaration("orchard/base/flag.declare");
  set.DeclareFlag(std::make_shared<FakeValue>(def_value), name, usage);
}

// Reaches the steps and fields of a FlagSet that no public operation shows
// on its own, for the unit tests of those steps.
class FlagSetTestPeer {
 public:
  static platform::errors::Error Errorf(FlagSet& set, std::string text) {
    return set.Errorf(std::move(text));
  }
  static platform::errors::Error HandleError(FlagSet& set, platform::errors::Error err) {
    return set.HandleError(std::move(err));
  }
  // Stores `handling` without the constructor's check.
  static void SetErrorHandling(FlagSet& set, ErrorHandling handling) {
    set.error_handling_ = handling;
  }
  static void SetPrintFilter(FlagSet& set, PrintFilter filter) {
    set.print_filter_ = std::move(filter);
  }
  static void PrintFlag(const FlagSet& set, const Flag& flag) { set.PrintFlag(flag); }
  static void SetName(FlagSet& set, std::string name) { set.name_ = std::move(name); }
  [[noreturn]] static void Help(FlagSet& set, bool has_arg, const std::string& arg) {
    set.Help(has_arg, arg);
  }
  static platform::errors::Error HelpXml(FlagSet& set) { return set.HelpXml(); }
  static void Install(FlagSet& set, std::shared_ptr<Flag> flag) { set.Install(std::move(flag)); }
  static const FlagMap& Actual(const FlagSet& set) { return set.actual_; }
  static const FlagMap& Formal(const FlagSet& set) { return set.formal_; }
  static const std::vector<std::string>& Undefineds(const FlagSet& set) { return set.undefineds_; }
  static void RestoreFormal(FlagSet& set, FlagMap formal) { set.formal_ = std::move(formal); }
};

// Makes `args` the process's arguments and names CommandLine after the
// first, as if the program had been started with them; CommandLine is made
// when it does not exist yet. REQUIRES: !args.empty().
inline void StartProgramAs(std::vector<std::string> args) {
  std::string name = args.front();
  platform::process::SetArgsForTesting(std::move(args));
  FlagSetTestPeer::SetName(CommandLine(), std::move(name));
}

// Gives each test a CommandLine that writes into out_ and takes out, after
// the test, the flags that the test declared into it. The flags taken out
// stay reachable: their variables are never freed, and a leak checker
// should not mistake them for leaks.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FlagSet& set = CommandLine();
    before_ = FlagSetTestPeer::Formal(set);
    out_.Clear();
    set.SetOutput(&out_);
  }

  void TearDown() override {
    static auto* const kRetired = new std::vector<std::shared_ptr<Flag>>();
    FlagSet& set = CommandLine();
    set.SetOutput(nullptr);
    for (const auto& [name, flag] : FlagSetTestPeer::Formal(set)) {
      auto it = before_.find(name);
      if (it == before_.end() || it->second != flag) kRetired->push_back(flag);
    }
    FlagSetTestPeer::RestoreFormal(set, std::move(before_));
  }

  platform::io::StringWriter out_;

 private:
  FlagMap before_;
};

// Runs `fn` with standard error (descriptor 2) sent into a temporary file
// and returns what was written there.
inline std::string CaptureStderr(const std::function<void()>& fn) {
  return platform::testkit::CaptureFd(STDERR_FILENO, fn);
}

}  // namespace orchard::base::flag::testing_support
