// Conversions between values and their text: any text in double quotes with
// backslash escapes (the "%q" form), and booleans, integers, floating-point
// numbers and durations read from text by a strict grammar that reports what
// it refused, and written back in a form that reads back unchanged. They are
// for texts a person typed (a command line, say), whose refusals the person
// reads, and for showing any text unambiguously in a message.
#pragma once

#include <chrono>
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

// Whether `text` holds a blank: an ASCII space, tab, carriage return,
// vertical tab or form feed, or a Unicode space separator (as U+00A0).
// Safe from any thread.
bool HasBlank(std::string_view text);

// Appends Quote(text) to `out`.
void AppendQuoted(std::string& out, std::string_view text);

// A name (a path, a command, an argument) as a one-line message shows it:
// as it is when that is unambiguous, otherwise Quote(name). Quoted are the
// empty name, a name that begins or ends with a space, and a name Quote
// escapes anything in (a control byte, a line feed, an invisible or
// otherwise unprintable character, bytes that are not UTF-8, a double quote
// or a backslash), so the message stays one line and shows every byte.
// Safe from any thread.
std::string QuoteIfNeeded(std::string_view name);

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

// Parses an unsigned 64-bit integer by the grammar of ParseInt (sign, base
// prefixes, underscores); a negative number is out of range ("-0" is zero).
// *out is 0 for a syntax error or a negative number, 2^64 - 1 for a number
// too large. Errors: `strconv.ParseUint: parsing "TEXT": invalid syntax` or
// `...: value out of range`. REQUIRES: out != nullptr. Safe from any thread.
errors::Error ParseUint(std::string_view text, std::uint64_t* out);

// Parses a floating-point number: an optional sign, then either "inf" or
// "infinity" in any case, or decimal digits with at most one point (at least
// one digit in all) and an optional exponent (e or E, an optional sign,
// digits). No NaN: it compares false with every bound, so a program's range
// check would let it through. The value is the nearest double; a magnitude
// beyond the largest double, or nonzero and below the smallest, is out of
// range. *out is 0 when the text is refused. Errors:
// `strconv.ParseFloat: parsing "TEXT": invalid syntax` or
// `...: value out of range`. REQUIRES: out != nullptr. Safe from any thread.
errors::Error ParseFloat(std::string_view text, double* out);

// The shortest text that ParseFloat reads back as exactly `value`: 0.5,
// 1e+21, 1e-07, -0, inf, -inf ("NaN" for a NaN, which ParseFloat refuses).
// Safe from any thread.
std::string FormatFloat(double value);

// Parses a duration: an optional sign, then "0", or a sequence of decimal
// numbers (digits with an optional fraction, such as 1.5 or .5), each
// followed by a unit: ns, us (or µs, either micro sign), ms, s, m, h. So
// 300ms, 1.5h, 2h45m, -1m30s. Fractions are rounded down to whole
// nanoseconds. *out is 0 when the text is refused. Errors, after
// `strconv.ParseDuration: parsing "TEXT": `: "invalid syntax", "missing
// unit", `unknown unit "UNIT"` or "value out of range" (beyond about 292
// years either way). REQUIRES: out != nullptr. Safe from any thread.
errors::Error ParseDuration(std::string_view text, std::chrono::nanoseconds* out);

// The text of a duration that ParseDuration reads back unchanged: hours,
// minutes and seconds with a fraction from one second up (1h2m3.5s, 1m30s,
// 2h0m0s), else the largest of ms, µs (U+00B5) and ns that fits, with a
// fraction (1.5ms, 300ns); zero is "0s". Safe from any thread.
std::string FormatDuration(std::chrono::nanoseconds d);

// The error of a text that a parse operation refused, in the form of every
// parse here: `FUNC: parsing "INPUT": REASON`, INPUT quoted by Quote.
errors::Error ParseError(std::string_view func, std::string_view input, std::string_view reason);

}  // namespace orchard::platform::strconv
