/*
 * Turns transcript text into steps appended to a Transcript. Parse cuts the text at line feeds and
 * hands each line to a StepParser, which runs a LineParser over it and then checks the step's
 * place after those before. The LineParser reads the object's one member, picks the reader by its
 * key, and appends the Step last. The bytes of a write and the content of a message enter the
 * Transcript before that, so a refused line can leave them there without a step. Room for a line's
 * bytes must be reserved before it is parsed, because a write is decoded through a bare pointer.
 */
#include "tools/transcript/transcript.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

#include "tools/transcript/base64.h"
#include "tools/transcript/json_cursor.h"

namespace tools::transcript {
namespace {

// The grammar of one line: a step, read with the JSON cursor into the
// transcript.
class LineParser : public JsonCursor {
 public:
  LineParser(std::string_view line, Transcript& out) : JsonCursor(line), out_(out) {}

  // Parses the line's step into the transcript. Returns false with What()
  // set when the line is not a step.
  bool ParseStep();

  // Whether the refusal is for the memory the line would take once parsed.
  bool TooLarge() const { return too_large_; }

 private:
  // Reads "stdout" or "stderr" into `fd`, or "stdin" too where `input`.
  bool Stream(std::string_view member, int* fd, bool input = false);
  bool Read(Step& step);
  bool Message(Step& step);
  bool Resources(outputmessage::OutputMessage& msg);
  bool Write(int fd, bool base64, Step& step);

  Transcript& out_;
  bool too_large_ = false;
};

bool LineParser::Stream(std::string_view member, int* fd, bool input) {
  std::string name;
  if (!String(member, name)) return false;
  if (name == "stdout") {
    *fd = 1;
  } else if (name == "stderr") {
    *fd = 2;
  } else if (input && name == "stdin") {
    *fd = 0;
  } else {
    return Fail(Quoted(member) + (input ? " takes \"stdin\", \"stdout\" or \"stderr\", not "
                                        : " takes \"stdout\" or \"stderr\", not ") +
                Quoted(name));
  }
  return true;
}

bool LineParser::Read(Step& step) {
  step.kind = StepKind::kRead;
  step.fd = 0;
  SkipBlanks();
  if (KindHere() == "a number") return Integer("read", 0, kMaxReadBytes, &step.number);
  if (KindHere() != "a string") return WrongType("read", "an integer or \"all\"");
  std::string word;
  if (!String("read", word)) return false;
  if (word != "all") return Fail("\"read\" takes an integer or \"all\", not " + Quoted(word));
  // Lies outside the range Integer takes above, so no written number is mistaken for it:
  // {"read":-1} is refused.
  step.number = kReadAll;
  return true;
}

bool LineParser::Resources(outputmessage::OutputMessage& msg) {
  SkipBlanks();
  if (Peek() != '[') return WrongType("resource_body", "an array");
  ++pos_;
  SkipBlanks();
  if (Peek() == ']') {
    ++pos_;
    return true;
  }
  for (;;) {
    // Counts the element about to be added, and stands before emplace_back so that the refusal
    // comes before the memory is taken.
    if ((msg.resource_body.size() + 1) * sizeof(outputmessage::FakeResource) >
        kMaxParsedResources) {
      too_large_ = true;
      return Fail("\"resource_body\" takes more than " + std::to_string(kMaxParsedResources) +
                  " bytes once parsed");
    }
    outputmessage::FakeResource& r = msg.resource_body.emplace_back();
    const bool ok = Object("resource", [&](const std::string& key) {
      if (key == "name") return String(key, r.name);
      if (key == "description") return String(key, r.description);
      if (key == "int_data") return Integer(key, INT64_MIN, INT64_MAX, &r.int_data);
      // Returns false with What() still empty, which Object turns into its "unknown member"
      // refusal; a failed read above has set What(), and Object passes that on.
      return false;
    });
    if (!ok) return false;
    SkipBlanks();
    if (Peek() == ',') {
      ++pos_;
      continue;
    }
    return Take(']');
  }
}

bool LineParser::Message(Step& step) {
  step.kind = StepKind::kMessage;
  step.offset = out_.messages.size();
  outputmessage::OutputMessage& msg = out_.messages.emplace_back();
  // Kept apart from step.fd, whose default of 1 would make a missing "stream" look like "stdout".
  bool has_stream = false;
  const bool ok = Object("message", [&](const std::string& key) {
    if (key == "stream") return has_stream = Stream(key, &step.fd);
    if (key == "body") return String(key, msg.body);
    if (key == "resource_body") return Resources(msg);
    if (key == "error_details") {
      outputmessage::ErrorDetail& e = msg.error.emplace();
      return Object(key, [&](const std::string& k) {
        if (k == "error") return String(k, e.error);
        if (k == "context") return String(k, e.context);
        return false;
      });
    }
    return false;
  });
  if (!ok) return false;
  if (!has_stream) return Fail("\"message\" needs a \"stream\"");
  return true;
}

bool LineParser::Write(int fd, bool base64, Step& step) {
  const char* member = fd == 1 ? (base64 ? "out_base64" : "out") : (base64 ? "err_base64" : "err");
  step.kind = StepKind::kWrite;
  step.fd = fd;
  SkipBlanks();
  if (Peek() != '"') return WrongType(member, "a string");
  ++pos_;
  char* const start = out_.bytes.Data() + out_.bytes.Size();
  Into sink{start};
  if (!StringBody(sink)) return false;
  std::size_t size = static_cast<std::size_t>(sink.at - start);
  // `size` goes in as the length of the base64 text and comes out as that of the bytes: "/w=="
  // goes from 4 to 1.
  if (base64 && !DecodeBase64InPlace(start, &size)) {
    return Fail(Quoted(member) + " is not standard base64 with its padding");
  }
  step.offset = out_.bytes.Size();
  step.size = size;
  out_.bytes.SetSize(step.offset + size);
  return true;
}

bool LineParser::ParseStep() {
  SkipBlanks();
  if (Peek() != '{') return Fail("not a JSON object");
  ++pos_;
  SkipBlanks();
  if (Peek() == '}') return Fail("a step has exactly one member, not none");
  if (Peek() != '"') return NotJson("a key expected");
  ++pos_;
  std::string key;
  AppendTo key_sink{key};
  if (!StringBody(key_sink) || !Take(':')) return false;
  Step step;
  bool ok = false;
  if (key == "out" || key == "err") {
    ok = Write(key == "out" ? 1 : 2, false, step);
  } else if (key == "out_base64" || key == "err_base64") {
    ok = Write(key == "out_base64" ? 1 : 2, true, step);
  } else if (key == "sleep_ms") {
    step.kind = StepKind::kSleep;
    ok = Integer(key, 0, kMaxSleepMs, &step.number);
  } else if (key == "read") {
    ok = Read(step);
  } else if (key == "close") {
    step.kind = StepKind::kClose;
    ok = Stream(key, &step.fd, /*input=*/true);
  } else if (key == "exit") {
    step.kind = StepKind::kExit;
    ok = Integer(key, 0, 255, &step.number);
  } else if (key == "signal") {
    step.kind = StepKind::kSignal;
    // Takes the whole range of int64 so that 0 or -15 gets the refusal about signals below, not
    // one about a range.
    ok = Integer(key, INT64_MIN, INT64_MAX, &step.number);
    if (ok && !EndsTheProcess(step.number)) {
      ok = Fail("\"signal\": " + std::to_string(step.number) +
                " is not a signal whose default action ends a process");
    }
  } else if (key == "hold_ms") {
    step.kind = StepKind::kHold;
    ok = Integer(key, 0, kMaxSleepMs, &step.number);
  } else if (key == "message") {
    ok = Message(step);
  } else {
    return Fail("unknown step " + Quoted(key));
  }
  if (!ok) return false;
  SkipBlanks();
  // Looked at before Take, which would only say that '}' is expected; a repeated key is refused
  // here too, as one member too many.
  if (Peek() == ',') return Fail("a step has exactly one member, not more");
  if (!Take('}')) return false;
  SkipBlanks();
  if (!AtEnd()) return NotJson("text after the object");
  out_.steps.push_back(step);
  return true;
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

}  // namespace

void WriteBytes::Reserve(std::size_t more) {
  // Does not wrap, since size_ is at most capacity_. With capacity 10, 8 in use and 5 more wanted,
  // only 2 are free and the new capacity is max(20, 13) = 20.
  if (capacity_ - size_ >= more) return;
  const std::size_t capacity = std::max(capacity_ * 2, size_ + more);
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

std::optional<ParseError> StepParser::Line(std::string_view line) {
  // Blank lines count too, so that a refusal names the line's place in the file.
  ++line_number_;
  if (IsBlank(line)) return std::nullopt;
  // A step after the ending is refused as never reached, but for one
  // "hold_ms" right after "exit" or "signal": the line is parsed first to
  // know which it is. A decoded string is never longer than its JSON text.
  out_.bytes.Reserve(line.size());
  LineParser parser(line, out_);
  if (!parser.ParseStep()) return ParseError{line_number_, parser.What(), parser.TooLarge()};
  const StepKind kind = out_.steps.back().kind;
  // ended_by_ goes from empty to "exit" or "signal", then to "hold_ms", and a hold is taken only
  // in the middle state.
  if (kind == StepKind::kHold) {
    if (ended_by_ == "hold_ms") return ParseError{line_number_, "\"hold_ms\" only once"};
    if (ended_by_.empty()) {
      return ParseError{line_number_, "\"hold_ms\" only right after \"exit\" or \"signal\""};
    }
    ended_by_ = "hold_ms";
  } else if (!ended_by_.empty()) {
    return ParseError{line_number_, "a step after " + Quoted(ended_by_) + " is never reached"};
  }
  // Counted apart from out_.steps, which the caller may clear between lines.
  ++steps_;
  if (kind == StepKind::kExit) ended_by_ = "exit";
  if (kind == StepKind::kSignal) ended_by_ = "signal";
  return std::nullopt;
}

std::optional<ParseError> StepParser::End() const {
  if (steps_ == 0) return ParseError{0, "no steps"};
  return std::nullopt;
}

std::optional<ParseError> Parse(std::string_view text, Transcript& out) {
  // With this capacity Reserve has nothing to grow: the bytes in use do not exceed the text
  // already passed, so the rest has room for the next line.
  if (out.bytes.Capacity() < text.size()) out.bytes = WriteBytes(text.size());
  out.Clear();
  StepParser parser(out);
  for (std::size_t start = 0; start < text.size();) {
    // Without a last line feed, find gives npos and min makes it the text's end. "a\n" is one
    // line, as start is then 2, the size.
    const std::size_t feed = std::min(text.find('\n', start), text.size());
    if (auto err = parser.Line(text.substr(start, feed - start))) return err;
    start = feed + 1;
  }
  return parser.End();
}

}  // namespace tools::transcript
