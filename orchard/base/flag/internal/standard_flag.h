// The adaptor that presents a value of the platform's own flag facility as a
// flag value of this library, so that flags declared there can be imported
// into CommandLine.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "orchard/base/flag/value.h"
#include "orchard/platform/stdflag/stdflag.h"

namespace orchard::base::flag::internal {

// Wraps one value of the platform's flag facility, shared with the facility.
// Forwards Get, Set, String and IsBoolFlag; offers no TypeDescription, and
// listings show its default unquoted. Main thread only.
class StandardFlag final : public Value {
 public:
  // REQUIRES: value != nullptr.
  explicit StandardFlag(std::shared_ptr<platform::stdflag::Value> value)
      : value_(std::move(value)) {}

  // The wrapped value's read-back: no value (std::monostate) when it has
  // none.
  DynamicValue Get() const override;
  // Forwards to the wrapped value's Set and returns its error unchanged.
  platform::errors::Error Set(std::string_view text) override;
  // Forwards to the wrapped value's String.
  std::string String() const override;
  // The wrapped value's answer: false when it has none.
  bool IsBoolFlag() const override;

 private:
  std::shared_ptr<platform::stdflag::Value> value_;
};

}  // namespace orchard::base::flag::internal
