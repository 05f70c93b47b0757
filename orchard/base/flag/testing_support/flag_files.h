// A test fixture for the tests of flag files: a set that reads them, over a
// folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orchard/base/flag/flag.h"
#include "orchard/platform/io/io.h"
#include "orchard/testkit/temp.h"

namespace orchard::base::flag::testing_support {

// A set named "s" that returns its errors and writes into out_, with
// -flagfile and the flags text (a string), n (an int) and v (a bool), over
// the folder dir_; "DIR" in a test's texts stands for that folder.
class FlagFileSetTest : public ::testing::Test {
 protected:
  // Makes set_ anew, with out_ cleared; with -fromenv and -tryfromenv as
  // well when `from_env`. The test declares any further flags on set_.
  void MakeSet(bool from_env = false);
  // `text` with every "DIR" replaced by the folder.
  std::string InDir(std::string text) const;
  // Each of `args` so.
  std::vector<std::string> InDir(const std::vector<std::string>& args) const;

  testkit::TempDir dir_;
  platform::io::StringWriter out_;
  std::unique_ptr<FlagSet> set_;
  std::string* text_ = nullptr;
  std::int64_t* n_ = nullptr;
  bool* v_ = nullptr;
};

}  // namespace orchard::base::flag::testing_support
