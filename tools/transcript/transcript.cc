#include "tools/transcript/transcript.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

#include "orchard/platform/strconv/utf8.h"
#include "tools/transcript/base64.h"
#include "tools/outputmessage/json.h"

namespace tools::transcript {
namespace {

namespace strconv = orchard::platform::strconv;

// A name or a text as the refusals show it: in double quotes, escaped as
// JSON, so that the refusal stays one line whatever the text holds.
std::string Quoted(std::string_view text) {
  std::string out;
  outputmessage::AppendJSONString(out, text);
  return out;
}

// Where the bytes of a decoded string go: appended to a text of its own (a
// key, a message's text)...
struct AppendTo {
  std::string& text;
  void Put(char c) { text += c; }
  void Put(std::string_view bytes) { text.append(bytes); }
};

// ... or written at a place in a buffer with room for them: the
// transcript's bytes, which are as large as its text, and a decoded string
// is never longer than its JSON text.
struct Into {
  char* at;
  void Put(char c) { *at++ = c; }
  void Put(std::string_view bytes) {
    std::memcpy(at, bytes.data(), bytes.size());
    at += bytes.size();
  }
};

// Puts code point `c` (REQUIRES: a scalar value) in UTF-8.
template <typename Sink>
void PutUtf8(Sink& sink, char32_t c) {
  char b[strconv::kMaxRuneSize];
  sink.Put(std::string_view(b, strconv::EncodeRune(c, b)));
}

// The bytes a string holds as they are: printable ASCII but the double
// quote and the backslash.
constexpr auto kPlainAscii = [] {
  std::array<bool, 256> plain{};
  for (int b = 0x20; b < 0x80; ++b) plain[static_cast<std::size_t>(b)] = b != '"' && b != '\\';
  return plain;
}();

// What the one-letter escape \c stands for, by c; 0 for a letter that is
// not one (\u among them, which takes four digits).
constexpr auto kShortEscape = [] {
  std::array<char, 256> byte{};
  byte['"'] = '"';
  byte['\\'] = '\\';
  byte['/'] = '/';
  byte['b'] = '\b';
  byte['f'] = '\f';
  byte['n'] = '\n';
  byte['r'] = '\r';
  byte['t'] = '\t';
  return byte;
}();

// Puts the bytes of the plain ASCII and the one-letter escapes from `p` on
// through `put`, the bulk of most strings, and returns where it stopped:
// the end, or a byte that needs more (a quote, another escape, a control
// character, a byte of UTF-8). Its cursor is local: a byte stored through
// the sink could alias a member cursor, which would then be read again for
// each byte.
template <typename Put>
const char* CopySimple(const char* p, const char* const end, Put put) {
  while (p != end) {
    const auto b = static_cast<unsigned char>(*p);
    if (kPlainAscii[b]) {
      put(*p++);
      continue;
    }
    if (b != '\\' || end - p < 2) break;
    const char escaped = kShortEscape[static_cast<unsigned char>(p[1])];
    if (escaped == 0) break;
    put(escaped);
    p += 2;
  }
  return p;
}

// The parser of one line: a cursor over its bytes that reads exactly the
// JSON the steps take and says what is wrong at the first thing that is
// not.
class LineParser {
 public:
  LineParser(std::string_view line, Transcript& out) : s_(line), out_(out) {}

  // Parses the line's step into the transcript. Returns false with What()
  // set when the line is not a step.
  bool ParseStep();

  const std::string& What() const { return what_; }

 private:
  bool Fail(std::string what) {
    what_ = std::move(what);
    return false;
  }
  // A JSON syntax error at the cursor.
  bool NotJson(std::string_view reason) {
    return Fail("not JSON at column " + std::to_string(pos_ + 1) + ": " + std::string(reason));
  }
  bool AtEnd() const { return pos_ >= s_.size(); }
  char Peek() const { return AtEnd() ? '\0' : s_[pos_]; }
  void SkipBlanks() {
    while (!AtEnd() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' ||
                        s_[pos_] == '\n')) {
      ++pos_;
    }
  }
  // Skips blanks and takes `c`, or fails with a syntax error.
  bool Take(char c) {
    SkipBlanks();
    if (Peek() != c) {
      return NotJson(AtEnd() ? std::string("the line ends where '") + c + "' belongs"
                             : std::string("'") + c + "' expected");
    }
    ++pos_;
    return true;
  }

  // The kind of JSON value at the cursor, as the refusals name it; empty
  // when no value starts there.
  std::string_view KindHere() const;
  // Fails with "<member> takes <want>, not <kind>" for the value at the
  // cursor, or a syntax error when no value starts there.
  bool WrongType(std::string_view member, std::string_view want) {
    SkipBlanks();
    const std::string_view kind = KindHere();
    if (kind.empty()) return NotJson("a value expected");
    return Fail(Quoted(member) + " takes " + std::string(want) + ", not " + std::string(kind));
  }

  // Reads the string at the cursor (after blanks) and appends its decoded
  // UTF-8 bytes to `text`; fails as WrongType for another value.
  bool String(std::string_view member, std::string& text);
  template <typename Sink>
  bool StringBody(Sink& sink);
  template <typename Sink>
  bool Escape(Sink& sink);
  bool Hex4(std::uint32_t* value);
  // Reads an integer from `low` to `high` at the cursor into `value`.
  bool Integer(std::string_view member, std::int64_t low, std::int64_t high, std::int64_t* value);
  // Reads "stdout" or "stderr" into `fd`.
  bool Stream(std::string_view member, int* fd);

  // Reads an object whose members `member(key)` reads, one each: a key
  // twice or a key that `member` does not take (it returns false with no
  // What()) is refused, naming `where`.
  template <typename Member>
  bool Object(std::string_view where, Member member);

  bool Message(Step& step);
  bool Resources(outputmessage::OutputMessage& msg);
  bool Write(int fd, bool base64, Step& step);

  std::string_view s_;
  std::size_t pos_ = 0;
  Transcript& out_;
  std::string what_;
};

std::string_view LineParser::KindHere() const {
  switch (Peek()) {
    case '"':
      return "a string";
    case '{':
      return "an object";
    case '[':
      return "an array";
    case 't':
    case 'f':
      return "a boolean";
    case 'n':
      return "null";
    default:
      return (Peek() == '-' || (Peek() >= '0' && Peek() <= '9')) ? "a number" : "";
  }
}

bool LineParser::String(std::string_view member, std::string& text) {
  SkipBlanks();
  if (Peek() != '"') return WrongType(member, "a string");
  ++pos_;
  AppendTo sink{text};
  return StringBody(sink);
}

template <typename Sink>
bool LineParser::StringBody(Sink& sink) {
  for (;;) {
    const char* p = s_.data() + pos_;
    const char* const end = s_.data() + s_.size();
    p = CopySimple(p, end, [&sink](char c) { sink.Put(c); });
    pos_ = static_cast<std::size_t>(p - s_.data());
    if (AtEnd()) return NotJson("a string is not closed");
    const char c = s_[pos_];
    if (c == '"') {
      ++pos_;
      return true;
    }
    if (c == '\\') {
      if (!Escape(sink)) return false;
      continue;
    }
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20) return NotJson("a raw control character in a string");
    // Past the loop above, the byte starts a sequence of UTF-8.
    const std::size_t size = strconv::DecodeRune(s_.substr(pos_)).size;
    if (size == 0) return NotJson("a byte that is not UTF-8");
    sink.Put(s_.substr(pos_, size));
    pos_ += size;
  }
}

bool LineParser::Hex4(std::uint32_t* value) {
  *value = 0;
  for (int i = 0; i < 4; ++i, ++pos_) {
    if (AtEnd()) return NotJson("a \\u escape needs four hexadecimal digits");
    const int d = strconv::HexDigitValue(s_[pos_]);
    if (d < 0) return NotJson("a \\u escape needs four hexadecimal digits");
    *value = (*value << 4) | static_cast<std::uint32_t>(d);
  }
  return true;
}

template <typename Sink>
bool LineParser::Escape(Sink& sink) {
  ++pos_;  // the backslash
  if (AtEnd()) return NotJson("a string is not closed");
  const char c = s_[pos_++];
  if (const char escaped = kShortEscape[static_cast<unsigned char>(c)]; escaped != 0) {
    sink.Put(escaped);
    return true;
  }
  if (c != 'u') {
    --pos_;
    return NotJson("an unknown escape in a string");
  }
  const std::size_t start = pos_ - 2;
  std::uint32_t code = 0;
  if (!Hex4(&code)) return false;
  if (code >= 0xdc00 && code <= 0xdfff) {
    pos_ = start;
    return NotJson("a lone surrogate in a string");
  }
  if (code >= 0xd800 && code <= 0xdbff) {
    std::uint32_t low = 0;
    if (s_.substr(pos_, 2) != "\\u") {
      pos_ = start;
      return NotJson("a lone surrogate in a string");
    }
    pos_ += 2;
    if (!Hex4(&low)) return false;
    if (low < 0xdc00 || low > 0xdfff) {
      pos_ = start;
      return NotJson("a lone surrogate in a string");
    }
    code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
  }
  PutUtf8(sink, code);
  return true;
}

bool LineParser::Integer(std::string_view member, std::int64_t low, std::int64_t high,
                         std::int64_t* value) {
  SkipBlanks();
  if (KindHere() != "a number") return WrongType(member, "an integer");
  const std::size_t start = pos_;
  const bool negative = Peek() == '-';
  if (negative) ++pos_;
  if (Peek() < '0' || Peek() > '9') return NotJson("a digit expected");
  const std::size_t digits = pos_;
  while (Peek() >= '0' && Peek() <= '9') ++pos_;
  if (s_[digits] == '0' && pos_ - digits > 1) {
    pos_ = digits;
    return NotJson("a number with a leading zero");
  }
  const std::size_t digits_end = pos_;
  std::size_t fraction_start = pos_;
  std::size_t fraction_end = pos_;
  if (Peek() == '.') {
    ++pos_;
    if (Peek() < '0' || Peek() > '9') return NotJson("a digit expected");
    fraction_start = pos_;
    while (Peek() >= '0' && Peek() <= '9') ++pos_;
    fraction_end = pos_;
  }
  // The exponent, saturated far beyond any that leaves a value in range.
  std::int64_t exponent = 0;
  if (Peek() == 'e' || Peek() == 'E') {
    ++pos_;
    const bool exponent_negative = Peek() == '-';
    if (Peek() == '+' || Peek() == '-') ++pos_;
    if (Peek() < '0' || Peek() > '9') return NotJson("a digit expected");
    while (Peek() >= '0' && Peek() <= '9') {
      exponent = std::min<std::int64_t>(exponent * 10 + (Peek() - '0'), 1000000000);
      ++pos_;
    }
    if (exponent_negative) exponent = -exponent;
  }
  const std::string literal(s_.substr(start, pos_ - start));
  // The value is the digits before and after the point, times ten to the
  // exponent less the fraction's length. Like a JSON Schema validator, take
  // any number whose value is an integer (1.0, 1e3, 150e-1).
  std::string mantissa(s_.substr(digits, digits_end - digits));
  mantissa += s_.substr(fraction_start, fraction_end - fraction_start);
  exponent -= static_cast<std::int64_t>(fraction_end - fraction_start);
  mantissa.erase(0, std::min(mantissa.find_first_not_of('0'), mantissa.size()));
  while (!mantissa.empty() && mantissa.back() == '0') {
    mantissa.pop_back();
    ++exponent;
  }
  if (mantissa.empty()) exponent = 0;  // zero, whatever the exponent
  if (exponent < 0) return Fail(Quoted(member) + " takes an integer, not " + literal);
  // Twenty digits or more are out of range; fewer fit in 64 unsigned bits.
  const auto out_of_range = [&] {
    return Fail(Quoted(member) + ": " + literal + " is out of range: " + std::to_string(low) +
                " to " + std::to_string(high));
  };
  if (static_cast<std::int64_t>(mantissa.size()) + exponent > 19) return out_of_range();
  std::uint64_t magnitude = 0;
  for (const char d : mantissa) magnitude = magnitude * 10 + static_cast<std::uint64_t>(d - '0');
  for (std::int64_t i = 0; i < exponent; ++i) magnitude *= 10;
  constexpr auto kMax = static_cast<std::uint64_t>(INT64_MAX);
  if (magnitude > kMax + (negative ? 1 : 0)) return out_of_range();
  // Negated in unsigned arithmetic, so that the most negative value fits.
  const auto v = negative ? static_cast<std::int64_t>(0 - magnitude)
                          : static_cast<std::int64_t>(magnitude);
  if (v < low || v > high) return out_of_range();
  *value = v;
  return true;
}

bool LineParser::Stream(std::string_view member, int* fd) {
  std::string name;
  if (!String(member, name)) return false;
  if (name == "stdout") {
    *fd = 1;
  } else if (name == "stderr") {
    *fd = 2;
  } else {
    return Fail(Quoted(member) + " takes \"stdout\" or \"stderr\", not " + Quoted(name));
  }
  return true;
}

template <typename Member>
bool LineParser::Object(std::string_view where, Member member) {
  SkipBlanks();
  if (Peek() != '{') return WrongType(where, "an object");
  ++pos_;
  std::vector<std::string> seen;
  SkipBlanks();
  if (Peek() == '}') {
    ++pos_;
    return true;
  }
  for (;;) {
    SkipBlanks();
    if (Peek() != '"') return NotJson(AtEnd() ? "the line ends inside an object" : "a key expected");
    ++pos_;
    std::string key;
    AppendTo key_sink{key};
    if (!StringBody(key_sink) || !Take(':')) return false;
    for (const std::string& k : seen) {
      if (k == key) return Fail("duplicate member " + Quoted(key) + " in " + Quoted(where));
    }
    if (!member(key)) {
      return what_.empty() ? Fail("unknown member " + Quoted(key) + " in " + Quoted(where))
                           : false;
    }
    seen.push_back(std::move(key));
    SkipBlanks();
    if (Peek() == ',') {
      ++pos_;
      continue;
    }
    return Take('}');
  }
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
    outputmessage::FakeResource& r = msg.resource_body.emplace_back();
    const bool ok = Object("resource", [&](const std::string& key) {
      if (key == "name") return String(key, r.name);
      if (key == "description") return String(key, r.description);
      if (key == "int_data") return Integer(key, INT64_MIN, INT64_MAX, &r.int_data);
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
  } else if (key == "close") {
    step.kind = StepKind::kClose;
    ok = Stream(key, &step.fd);
  } else if (key == "exit") {
    step.kind = StepKind::kExit;
    ok = Integer(key, 0, 255, &step.number);
  } else if (key == "signal") {
    step.kind = StepKind::kSignal;
    ok = Integer(key, INT64_MIN, INT64_MAX, &step.number);
    if (ok && !EndsTheProcess(step.number)) {
      ok = Fail("\"signal\": " + std::to_string(step.number) +
                " is not a signal whose default action ends a process");
    }
  } else if (key == "message") {
    ok = Message(step);
  } else {
    return Fail("unknown step " + Quoted(key));
  }
  if (!ok) return false;
  SkipBlanks();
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
  if (capacity_ - size_ >= more) return;
  const std::size_t capacity = std::max(capacity_ * 2, size_ + more);
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

std::optional<ParseError> StepParser::Line(std::string_view line) {
  ++line_number_;
  if (IsBlank(line)) return std::nullopt;
  if (!ended_by_.empty()) {
    return ParseError{line_number_, "a step after " + Quoted(ended_by_) + " is never reached"};
  }
  // A decoded string is never longer than its JSON text.
  out_.bytes.Reserve(line.size());
  LineParser parser(line, out_);
  if (!parser.ParseStep()) return ParseError{line_number_, parser.What()};
  ++steps_;
  const StepKind kind = out_.steps.back().kind;
  if (kind == StepKind::kExit) ended_by_ = "exit";
  if (kind == StepKind::kSignal) ended_by_ = "signal";
  return std::nullopt;
}

std::optional<ParseError> StepParser::End() const {
  if (steps_ == 0) return ParseError{0, "no steps"};
  return std::nullopt;
}

std::optional<ParseError> Parse(std::string_view text, Transcript& out) {
  if (out.bytes.Capacity() < text.size()) out.bytes = WriteBytes(text.size());
  out.Clear();
  StepParser parser(out);
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t feed = std::min(text.find('\n', start), text.size());
    if (auto err = parser.Line(text.substr(start, feed - start))) return err;
    start = feed + 1;
  }
  return parser.End();
}

}  // namespace tools::transcript
