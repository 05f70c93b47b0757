// Conversions between values and their text: any text in double quotes with
// backslash escapes (the "%q" form), and booleans and integers read from
// text by a strict grammar that reports what it refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "orchard/platform/errors/errors.h"

namespace orchard::platform::strconv {

// `text` in double quotes with backslash escapes (the "%q" form): \" and \\;
// \a \b \f \n \r \t \v; \xhh for other bytes below 0x20, for 0x7f and for
// every byte that is not part of a valid UTF-8 sequence (each such byte on
// its own); \uhhhh or \Uhhhhhhhh for other characters that are not printable.
// Printable characters (Unicode letters, marks, numbers, punctuation,
// symbols, and the ASCII space) are written as they are. Hex digits are lower
// case. Safe from any thread.
std::string Quote(std::string_view text);

// Appends Quote(text) to `out`.
void AppendQuoted(std::string& out, std::string_view text);

// Parses a boolean: "1", "t", "T", "TRUE", "true", "True" are true; "0", "f",
// "F", "FALSE", "false", "False" are false, compared byte for byte. Any other
// text stores false in *out and returns the error
// `strconv.ParseBool: parsing "TEXT": invalid syntax` (TEXT quoted as by
// Quote). REQUIRES: out != nullptr. Safe from any thread.
errors::Error ParseBool(std::string_view text, bool* out);

// Parses a signed 64-bit integer: an optional sign, then a base prefix (0x or
// 0X for 16, 0b or 0B for 2, 0o or 0O for 8, each only with at least one more
// character after it; else a leading 0 for 8, that 0 being a digit; else base
// 10), then digits with single underscores allowed between digits and right
// after a prefix. The result is stored in *out whether or not the text is
// accepted: 0 for a syntax error, the nearest limit for a value out of range.
// Errors: `strconv.ParseInt: parsing "TEXT": invalid syntax` or
// `...: value out of range`, TEXT being the whole input quoted by Quote.
// The first failure met from left to right decides; underscores are judged
// after the digits. REQUIRES: out != nullptr. Safe from any thread.
errors::Error ParseInt(std::string_view text, std::int64_t* out);

}  // namespace orchard::platform::strconv
