// The JSON of a transcript line, read with a cursor: strings (the whole
// JSON string syntax, decoded to UTF-8 into a sink), integers, objects of
// named members, and refusals that say what is wrong where. The step
// grammar (transcript.cc) is built on it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orchard/platform/strconv/utf8.h"

namespace tools::transcript {

// A name or a text as the refusals show it: in double quotes, escaped as
// strconv::Quote escapes (\n, \x01, \u200b, \u009b, \xff for a byte that
// is not UTF-8), so that the refusal stays one line and shows every
// character. A text of more than 64 characters shows its first 64 and
// "..." after the closing quote. Safe from any thread.
std::string Quoted(std::string_view text);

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
  char b[orchard::platform::strconv::kMaxRuneSize];
  sink.Put(std::string_view(b, orchard::platform::strconv::EncodeRune(c, b)));
}

// The bytes a string holds as they are: printable ASCII but the double
// quote and the backslash.
inline constexpr auto kPlainAscii = [] {
  std::array<bool, 256> plain{};
  for (int b = 0x20; b < 0x80; ++b) plain[static_cast<std::size_t>(b)] = b != '"' && b != '\\';
  return plain;
}();

// What the one-letter escape \c stands for, by c; 0 for a letter that is
// not one (\u among them, which takes four digits).
inline constexpr auto kShortEscape = [] {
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

// A cursor over the bytes of one line that reads exactly the JSON the
// steps take and says what is wrong at the first thing that is not.
// Thread-compatible.
class JsonCursor {
 public:
  explicit JsonCursor(std::string_view line) : s_(line) {}

  // Why the line was refused, once a read failed.
  const std::string& What() const { return what_; }

 protected:
  // Sets What() to `what`; returns false.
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
  // Reads the rest of a string whose opening quote was taken, its decoded
  // bytes put into `sink`.
  template <typename Sink>
  bool StringBody(Sink& sink);
  // Reads an integer from `low` to `high` at the cursor into `value`: any
  // JSON number whose value is an integer, as JSON Schema's integer.
  bool Integer(std::string_view member, std::int64_t low, std::int64_t high, std::int64_t* value);

  // Reads an object whose members `member(key)` reads, one each: a key
  // twice or a key that `member` does not take (it returns false with no
  // What()) is refused, naming `where`.
  template <typename Member>
  bool Object(std::string_view where, Member member);

  std::string_view s_;
  std::size_t pos_ = 0;

 private:
  template <typename Sink>
  bool Escape(Sink& sink);
  bool Hex4(std::uint32_t* value);

  std::string what_;
};

template <typename Sink>
bool JsonCursor::StringBody(Sink& sink) {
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
    const std::size_t size = orchard::platform::strconv::DecodeRune(s_.substr(pos_)).size;
    if (size == 0) return NotJson("a byte that is not UTF-8");
    sink.Put(s_.substr(pos_, size));
    pos_ += size;
  }
}

template <typename Sink>
bool JsonCursor::Escape(Sink& sink) {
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

template <typename Member>
bool JsonCursor::Object(std::string_view where, Member member) {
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

}  // namespace tools::transcript
