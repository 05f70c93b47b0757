#include "plugins/plugins.h"

namespace plugins {

int Count() { return 1; }

}  // namespace plugins
