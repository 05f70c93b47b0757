// A small XML encoder: elements that hold text, written compactly (no
// declaration, no indentation, no line breaks), with the text escaped so that
// any byte string yields well-formed XML 1.0; for one-line listings that
// another program reads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "orchard/platform/errors/errors.h"

namespace orchard::platform::xml {

// Appends `text` to `out` escaped as XML character data: "&" "<" ">" become
// "&amp;" "&lt;" "&gt;", a double quote "&#34;", an apostrophe "&#39;", a tab
// "&#x9;", a line feed "&#xA;", a carriage return "&#xD;". A character that
// XML 1.0 does not allow (outside #x9, #xA, #xD, #x20-#xD7FF, #xE000-#xFFFD,
// #x10000-#x10FFFF) becomes U+FFFD, and so does each byte that is not part of
// a well-formed UTF-8 sequence (one U+FFFD per such byte). Everything else is
// copied unchanged. Total: never fails, for any input. Safe from any thread.
void AppendEscapedText(std::string& out, std::string_view text);

// Whether `name` can be used as an element name by Encoder: a letter, "_" or
// ":" followed by letters, digits, "-", ".", "_" or ":" (ASCII only).
bool IsValidName(std::string_view name);

// Builds one XML document in memory. Usage:
//   Encoder e;
//   e.Start("AllFlags"); e.Element("program", path); e.End();
//   if (errors::Error err = e.Finish()) ...; else use e.Str();
// Every element gets a start and an end tag, also when it holds no text.
// Misuse (an invalid name, End with no open element, elements left open at
// Finish) is recorded as the encoder's error; calls after the first error
// write nothing. An Encoder is used by one thread at a time.
class Encoder {
 public:
  // Opens element `name`.
  void Start(std::string_view name);
  // Closes the innermost open element.
  void End();
  // Writes element `name` holding `text`, escaped.
  void Element(std::string_view name, std::string_view text);
  // Checks that every element was closed; returns the first error met, or
  // none.
  errors::Error Finish();
  // The document written so far.
  const std::string& Str() const { return out_; }

 private:
  void Fail(errors::Error err);

  std::string out_;
  std::vector<std::string> open_;
  errors::Error err_;
};

}  // namespace orchard::platform::xml
