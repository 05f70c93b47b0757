// The common part of the library's flags whose setting acts beyond storing
// a value (-flagfile reads a file, -fromenv and -tryfromenv read the
// environment): what they show, and how a test's restore puts it back.
#pragma once

#include <string>
#include <utility>
#include <variant>

#include "orchard/base/flag/value.h"

namespace orchard::base::flag::internal {

// A flag value that shows the last text it was set to. A subclass acts in
// Set and then records the text with Show. A testing component that
// restores flags after a test puts back the shown text only: it must not
// read files or the environment again.
class ActingValue : public Value {
 public:
  DynamicValue Get() const override { return shown_; }
  std::string String() const override { return shown_; }

 protected:
  // Makes `text` what the flag shows.
  void Show(std::string text) { shown_ = std::move(text); }

 private:
  bool Restore(const DynamicValue& saved) override {
    const std::string* text = std::get_if<std::string>(&saved);
    if (text == nullptr) return false;
    shown_ = *text;
    return true;
  }

  std::string shown_;
};

}  // namespace orchard::base::flag::internal
