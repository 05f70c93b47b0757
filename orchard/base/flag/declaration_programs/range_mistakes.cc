// Ranges that cannot check the flag they are given, one per value of CASE.
// None compiles; the test that compiles each looks for the message that
// says why.
#include <cstdint>

#include "orchard/base/flag/checked.h"

namespace flag = orchard::base::flag;

#if CASE == 1
// A check made for doubles on an Int flag.
std::int64_t* const kPort = flag::Checked(flag::Int("port", 1, "u"), flag::InRange<double>(1, 2));
#elif CASE == 2
// Number bounds on a Duration flag.
std::chrono::nanoseconds* const kWait =
    flag::Checked(flag::Duration("wait", std::chrono::seconds(1), "u"), flag::InRange<int>(1, 2));
#elif CASE == 3
// Fractional bounds on an Int flag.
std::int64_t* const kPort = flag::Checked(flag::Int("port", 1, "u"), flag::InRange<float>(1, 2));
#elif CASE == 4
// A range of booleans.
bool* const kOn = flag::Checked(flag::Bool("on", false, "u"), flag::InRange<bool>(false, true));
#endif

int main() { return 0; }
