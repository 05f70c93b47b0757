// Decoding of package paths that another compiler's mangled names carry.
//
// importpath::ImportPath needs it: the flag library records the package
// that declared each flag from the call stack, and a frame of code that
// another compiler built reports a mangled name instead of a qualified one,
// whose package path this decodes.
//
// Two schemes are understood: the newer one, in which escapes such as ..z2f
// stand for characters ("orchard..z2fbase..z2fflag" is orchard/base/flag),
// and the older one, in which every underscore stands for a slash. All
// functions here are pure and safe to call from any thread.
#pragma once

#include <string>
#include <string_view>

namespace orchard::base::demangle {

// True when `name` has one of the four mangled forms: it begins with
// "orchard..z2f" (newer scheme) or "orchard_" (older scheme), it ends with
// "..import" (a package's import-time initialisation), or it is exactly
// "__go_init_main" (the initialisation of the main package).
bool IsMangledName(std::string_view name);

// True when `pp` begins with "orchard..z2f", i.e. carries a package path in
// the newer scheme. Case-sensitive.
bool HasMangledPackagePath(std::string_view pp);

// Decodes `mangled_name`: NewDemangle when it begins with "orchard..z2f",
// otherwise OldDemangle.
std::string DemanglePackagePath(std::string_view mangled_name);

// Decodes the newer scheme. A dot-dot followed by z, u or U and 2, 4 or 8
// hexadecimal digits is one character with that value, in UTF-8; a value
// that is no Unicode scalar value becomes U+FFFD. Escape letters without
// room for all their digits are copied literally. Any other byte is copied
// as the character of that code, so bytes 0x80-0xFF become two UTF-8 bytes.
// When the digits of an escape do not read, or its value is 0xFFFD, the
// result is `mangled_name` unchanged.
std::string NewDemangle(std::string_view mangled_name);

// Decodes the older scheme: `mangled_name` with every underscore replaced by
// a slash.
std::string OldDemangle(std::string_view mangled_name);

}  // namespace orchard::base::demangle
