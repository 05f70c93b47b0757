// Test support for the tests of flag sets, declarations and listings.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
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
    return p.text();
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

// A flag record as declareFlag would build it, without the call stack.
inline std::shared_ptr<Flag> MakeFlag(std::string name, std::string import_path,
                                      std::string def_value = "", std::string usage = "") {
  auto flag = std::make_shared<Flag>();
  flag->Name = std::move(name);
  flag->Usage = std::move(usage);
  flag->Value = std::make_shared<FakeValue>(def_value);
  flag->DefValue = std::move(def_value);
  flag->ImportPath = std::move(import_path);
  flag->Important = flag->ImportPath == "main";
  return flag;
}

// Gives each test a CommandLine that writes into out_ and takes out, after
// the test, the flags that the test declared into it. The flags taken out
// stay reachable: their variables are never freed, and a leak checker
// should not mistake them for leaks.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FlagSet& set = CommandLine();
    before_.clear();
    set.VisitAll([this](Flag& flag) { before_.insert(flag.Name); });
    out_.clear();
    set.SetOutput(&out_);
  }

  void TearDown() override {
    static auto* const retired = new std::vector<std::shared_ptr<Flag>>();
    FlagSet& set = CommandLine();
    set.SetOutput(nullptr);
    if (set.formal == nullptr) return;
    for (auto it = set.formal->begin(); it != set.formal->end();) {
      if (before_.contains(it->first)) {
        ++it;
        continue;
      }
      retired->push_back(it->second);
      it = set.formal->erase(it);
    }
  }

  platform::io::StringWriter out_;

 private:
  std::set<std::string> before_;
};

// Runs `fn` with standard error (descriptor 2) sent into a temporary file
// and returns what was written there.
inline std::string CaptureStderr(const std::function<void()>& fn) {
  char path[] = "/tmp/flag_stderr_XXXXXX";
  int fd = ::mkstemp(path);
  if (fd < 0) return "<mkstemp failed>";
  ::unlink(path);
  int saved = ::dup(STDERR_FILENO);
  ::dup2(fd, STDERR_FILENO);
  struct Restore {
    int saved;
    ~Restore() {
      ::dup2(saved, STDERR_FILENO);
      ::close(saved);
    }
  };
  {
    Restore restore{saved};
    fn();
  }
  std::string text;
  char buffer[4096];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

}  // namespace orchard::base::flag::testing_support
