// Test support for the tests of flag sets, declarations and listings.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orchard/base/flag/flag.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/platform/io/io.h"

namespace orchard::base::flag::testing_support {

// The text of the panic that `fn` raises, or "<no panic>".
std::string PanicText(const std::function<void()>& fn);

// A value of no kind of the library: its text is fixed, and it answers the
// value's optional questions with their defaults unless a subclass
// overrides them.
class FakeValue : public Value {
 public:
  explicit FakeValue(std::string text) : text_(std::move(text)) {}
  DynamicValue Get() const override { return {}; }
  platform::errors::Error Set(std::string_view) override { return {}; }
  std::string String() const override { return text_; }

 private:
  std::string text_;
};

// Makes `args` the process's arguments and names CommandLine after the
// first, as if the program had been started with them; CommandLine is made
// when it does not exist yet. REQUIRES: !args.empty().
void StartProgramAs(std::vector<std::string> args);

// Gives each test a CommandLine that writes into out_ and takes out, after
// the test, the flags that the test declared into it. The flags taken out
// stay reachable: their variables are never freed, and a leak checker
// should not mistake them for leaks.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  platform::io::StringWriter out_;

 private:
  FlagMap before_;
};

// Runs `fn` with standard error (descriptor 2) sent into a temporary file
// and returns what was written there.
std::string CaptureStderr(const std::function<void()>& fn);

}  // namespace orchard::base::flag::testing_support
