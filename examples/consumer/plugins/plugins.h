// A library package of the quiet example.
#pragma once

namespace plugins {

// How many plugins there are.
int Count();

}  // namespace plugins
