#include "orchard/base/build/stamp.h"

namespace orchard::base::build {

const std::string& Stamp::Value() const {
  std::string* text = text_.load(std::memory_order_acquire);
  if (text != nullptr) return *text;
  const char* linked = *linked_;
  auto* fresh = new std::string(linked != nullptr ? linked : "");
  // Two first readers on different threads: one copy wins, the other goes.
  if (text_.compare_exchange_strong(text, fresh, std::memory_order_acq_rel)) return *fresh;
  delete fresh;
  return *text;
}

Stamp& Stamp::operator=(std::string_view text) {
  Value();  // makes sure the text exists
  text_.load(std::memory_order_relaxed)->assign(text);
  return *this;
}

}  // namespace orchard::base::build
