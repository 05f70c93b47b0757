#include "orchard/platform/errors/errors.h"

namespace orchard::platform::errors {

const std::string& Error::Message() const {
  static const std::string* const kEmpty = new std::string();
  return rep_ ? *rep_ : *kEmpty;
}

Error New(std::string message) {
  return Error(std::make_shared<const std::string>(std::move(message)));
}

}  // namespace orchard::platform::errors
