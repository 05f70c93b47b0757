#include "tools/varnlet/writer.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "orchard/platform/strconv/decimal.h"

namespace tools::varnlet {

namespace platform = orchard::platform;
namespace {

// Adds `delta` (1 to 9) to the decimal digits from `first` to `last`;
// false, with the digits left part changed, when the sum needs a digit
// more.
bool AddToDigits(char* first, char* last, int delta) {
  for (char* p = last;; --p) {
    const int digit = *p - '0' + delta;
    if (digit < 10) {
      *p = static_cast<char>('0' + digit);
      return true;
    }
    *p = static_cast<char>('0' + digit - 10);
    if (p == first) return false;
    delta = 1;
  }
}

}  // namespace

void MessageWriter::BodyLine::PutOtherNumber(std::int64_t n) {
  char* const digits = text.data() + number_at;
  const std::int64_t last = number;
  number = n;
  if (last >= 0 && n > last && n - last < 10 &&
      AddToDigits(digits, digits + number_size - 1, static_cast<int>(n - last))) {
    return;
  }
  const std::size_t size = platform::strconv::DecimalSize(n);
  if (size != number_size) {
    text.replace(number_at, number_size, size, '0');
    number_size = size;
  }
  platform::strconv::PutDecimal(text.data() + number_at, n);
}

MessageWriter::MessageWriter(std::string_view scenario, MessageClock clock,
                             platform::io::Writer& out, platform::io::Writer& err)
    : scenario_(scenario), clock_(clock), out_(out), err_(err) {}

void MessageWriter::NewSecond(std::int64_t seconds) {
  second_ = platform::clock::Local(seconds);
  second_known_ = true;
}

Line& MessageWriter::Encode(outputmessage::OutputMessage& msg) {
  if (msg.version != kFormatVersion) msg.version.assign(kFormatVersion);
  msg.timestamp = Now();
  line_.Encode(msg);
  return line_;
}

platform::errors::Error MessageWriter::Write(platform::io::Writer& stream,
                                             outputmessage::OutputMessage& msg) {
  // Nothing of a message for a stream that is gone could arrive: its
  // error, without making the line.
  if (stream.Gone()) return stream.Write({});
  Encode(msg);
  line_.Append("\n");
  return line_.WriteTo(stream);
}

MessageWriter::BodyLine& MessageWriter::OtherBodyLine(const BodyText& text,
                                                      const platform::clock::Time& time,
                                                      std::int64_t n) {
  for (std::size_t i = 0; i < bodies_.size(); ++i) {
    if (bodies_[i].Matches(text, time)) {
      last_body_ = i;
      bodies_[i].PutNumber(n);
      return bodies_[i];
    }
  }
  last_body_ = next_body_;
  next_body_ = (next_body_ + 1) % bodies_.size();
  BodyLine& b = bodies_[last_body_];
  b.of = text;
  b.time = time;
  // The encoder's own line, made twice with numbers of one digit: where
  // the two differ is where the number goes. Nothing in a JSON string
  // depends on a neighbouring ASCII digit, so every other number fits there
  // as it is.
  outputmessage::OutputMessage msg{.version = std::string(kFormatVersion),
                                   .timestamp = time,
                                   .body = std::string(text.prefix) + '0' + std::string(text.suffix),
                                   .resource_body = {},
                                   .error = std::nullopt};
  line_.Encode(msg);
  b.text.assign(line_.Text());
  msg.body[text.prefix.size()] = '1';
  line_.Encode(msg);
  const std::string_view other = line_.Text();
  b.number_at = static_cast<std::size_t>(
      std::mismatch(b.text.begin(), b.text.end(), other.begin(), other.end()).first -
      b.text.begin());
  b.number_size = 1;
  b.number = 0;
  b.text += '\n';
  b.made = true;
  b.PutNumber(n);
  return b;
}

Line& MessageWriter::EncodeBody(const BodyText& text, std::int64_t n) {
  const std::string& body = BodyLineOf(text, Now(), n).text;
  const std::size_t size = body.size() - 1;  // without the line feed
  char* const p = line_.Overwrite(size);
  std::copy_n(body.data(), size, p);
  line_.SetEnd(p + size);
  return line_;
}

void MessageWriter::WriteLineInPieces(platform::io::Writer& stream,
                                      std::span<const std::size_t> cuts,
                                      std::chrono::milliseconds pause) const {
  std::size_t from = 0;
  for (std::size_t i = 0; i <= cuts.size() && !stream.Gone(); ++i) {
    if (i > 0) std::this_thread::sleep_for(pause);
    const std::size_t to = i < cuts.size() ? cuts[i] : line_.Text().size();
    (void)line_.WritePieceTo(stream, from, to);
    from = to;
  }
}

}  // namespace tools::varnlet
