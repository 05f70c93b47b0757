/*
 * Builds the flag set under test and expands the folder placeholder in arguments and expected
 * texts.
 */
#include "orchard/base/flag/testing_support/flag_files.h"

#include <cstddef>
#include <string>
#include <vector>

#include "orchard/base/flag/flag_file.h"
#include "orchard/base/flag/from_env.h"

namespace orchard::base::flag::testing_support {

// The value pointers move to the new set's variables, so a test that parses again after this call
// starts from the defaults.
void FlagFileSetTest::MakeSet(bool from_env) {
  out_.Clear();
  set_ = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
  set_->SetOutput(&out_);
  EnableFlagFiles(*set_);
  if (from_env) EnableFromEnv(*set_);
  text_ = set_->String("text", "", "a text");
  n_ = set_->Int("n", 0, "a number");
  v_ = set_->Bool("v", false, "a switch");
}

std::string FlagFileSetTest::InDir(std::string text) const {
  // Each search starts again from the front and the loop ends when no "DIR" is left, so the
  // folder's own path must not contain it.
  for (std::size_t at; (at = text.find("DIR")) != std::string::npos;) {
    text.replace(at, 3, dir_.Path());
  }
  return text;
}

std::vector<std::string> FlagFileSetTest::InDir(const std::vector<std::string>& args) const {
  std::vector<std::string> out;
  for (const std::string& arg : args) out.push_back(InDir(arg));
  return out;
}

}  // namespace orchard::base::flag::testing_support
