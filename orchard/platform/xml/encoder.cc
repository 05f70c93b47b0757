/*
 * Writes XML elements into a string, with a stack of open names from which End takes its closing
 * tags. The first error is kept and stops further writing, so a caller can make a run of calls and
 * check only Finish.
 */
#include <string>
#include <string_view>
#include <utility>

#include "orchard/platform/errors/errorf.h"
#include "orchard/platform/xml/xml.h"

namespace orchard::platform::xml {
namespace {

bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

}  // namespace

bool IsValidName(std::string_view name) {
  if (name.empty() || !IsNameStart(name.front())) return false;
  for (char c : name) {
    if (!IsNameChar(c)) return false;
  }
  return true;
}

void Encoder::Fail(errors::Error err) {
  if (!err_) err_ = std::move(err);
}

void Encoder::Start(std::string_view name) {
  if (err_) return;
  if (!IsValidName(name)) {
    Fail(errors::Errorf("xml: invalid element name \"{}\"", name));
    return;
  }
  out_ += '<';
  out_ += name;
  out_ += '>';
  open_.emplace_back(name);
}

void Encoder::End() {
  if (err_) return;
  if (open_.empty()) {
    Fail(errors::New("xml: end of element without a start"));
    return;
  }
  out_ += "</";
  out_ += open_.back();
  out_ += '>';
  open_.pop_back();
}

void Encoder::Element(std::string_view name, std::string_view text) {
  Start(name);
  // Start may have refused the name, or an earlier error may stand; going on would append text
  // with no element around it.
  if (err_) return;
  AppendEscapedText(out_, text);
  End();
}

errors::Error Encoder::Finish() {
  // An earlier error takes precedence over any element it left open.
  if (!err_ && !open_.empty()) {
    Fail(errors::Errorf("xml: element <{}> not closed", open_.back()));
  }
  return err_;
}

}  // namespace orchard::platform::xml
