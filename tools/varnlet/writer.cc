#include "tools/varnlet/writer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <thread>

#include "orchard/platform/strconv/decimal.h"

namespace tools::varnlet {

namespace platform = orchard::platform;
namespace {

// Adds `delta` (1 to 9) to the decimal digits from `first` to `last`;
// false, with the digits left part changed, when the sum needs a digit
// more.
inline bool AddToDigits(char* first, char* last, int delta) {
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

MessageWriter::BodyLine& MessageWriter::OtherBodyLine(std::size_t& hint, const BodyText& text,
                                                      const platform::clock::Time& time,
                                                      std::int64_t n) {
  for (std::size_t i = 0; i < bodies_.size(); ++i) {
    if (bodies_[i].Matches(text, time)) {
      hint = i;
      bodies_[i].PutNumber(n);
      return bodies_[i];
    }
  }
  // A new line never takes the place of one that a stream uses now.
  do {
    hint = next_body_;
    next_body_ = (next_body_ + 1) % bodies_.size();
  } while (hint == (&hint == &out_body_ ? err_body_ : out_body_));
  BodyLine& b = bodies_[hint];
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
  const std::string& body = BodyLineOf(out_, text, Now(), n).text;
  const std::size_t size = body.size() - 1;  // without the line feed
  char* const p = line_.Overwrite(size);
  std::copy_n(body.data(), size, p);
  line_.SetEnd(p + size);
  return line_;
}

bool MessageWriter::NumberedLine::PutNumbers(std::int64_t n) {
  if (!usable || n <= 0 || n > std::numeric_limits<std::int64_t>::max() - most_added) return false;
  const std::int64_t last = number;
  if (n > last && n - last < 10) {
    number = n;
    // Kept in locals: the stores into the text could otherwise be taken
    // for stores into the slots.
    char* const line = text.data();
    const std::size_t last_digit = digits - 1;
    const int step = static_cast<int>(n - last);
    for (const Slot* slot = slots.data(), *end = slot + slots.size(); slot != end; ++slot) {
      char* const first = line + slot->at;
      if (!AddToDigits(first, first + last_digit, step)) {
        // A number grew a digit: what was changed is undone by making the
        // line again.
        usable = false;
        shape = nullptr;
        return false;
      }
    }
    return true;
  }
  if (platform::strconv::DecimalSize(n) != digits ||
      platform::strconv::DecimalSize(n + most_added) != digits) {
    return false;
  }
  number = n;
  for (const Slot& slot : slots) {
    platform::strconv::PutDecimal(text.data() + slot.at, n + slot.offset);
  }
  return true;
}

void MessageWriter::MakeNumberedLine(NumberedLine& line, const NumberedMessage& shape,
                                     const platform::clock::Time& time, std::size_t digits) {
  line.shape = &shape;
  line.time = time;
  line.digits = digits;
  line.usable = false;
  line.slots.clear();
  line.most_added = 0;
  // The lines for n = 10^(digits-1) and for n one more in its first digit
  // (1 and 2 for one digit): every number's first digit differs, and
  // nothing else. The digits there tell each number's offset.
  std::int64_t base = 1;
  for (std::size_t d = 1; d < digits; ++d) base *= 10;
  const std::int64_t first = base;
  const std::int64_t second = base + (digits == 1 ? 1 : base);
  outputmessage::OutputMessage& msg = message_;
  const auto encode = [&](std::int64_t n) {
    shape.fill(msg, n);
    if (msg.version != kFormatVersion) msg.version.assign(kFormatVersion);
    msg.timestamp = time;
    line_.Encode(msg);
    return std::string(line_.Text()) + '\n';
  };
  line.text = encode(first);
  const std::string other = encode(second);
  if (other.size() != line.text.size()) return;
  for (std::size_t at = 0; at < other.size(); ++at) {
    if (other[at] == line.text[at]) continue;
    if (at + digits > line.text.size()) return;
    std::int64_t value = 0;
    for (std::size_t d = 0; d < digits; ++d) {
      const char c = line.text[at + d];
      if (c < '0' || c > '9') return;
      value = value * 10 + (c - '0');
    }
    const std::int64_t offset = value - first;
    if (offset < 0 || offset > 7) return;
    line.slots.push_back({at, offset});
    line.most_added = std::max(line.most_added, offset);
    at += digits - 1;
  }
  line.number = first;
  line.usable = !line.slots.empty();
  // The lines the slots make must be the encoder's: checked for a few
  // numbers on, for one halfway and for the last of as many digits.
  const std::int64_t last =
      (digits >= 19 ? std::numeric_limits<std::int64_t>::max() : base * 10 - 1) - line.most_added;
  for (const std::int64_t n : {first + 1, first + 2, first + 3, first + 5, first + (last - first) / 2,
                               last}) {
    if (n <= line.number || n > last) continue;
    if (!line.usable) return;
    line.usable = line.PutNumbers(n) && line.text == encode(n);
  }
}

platform::errors::Error MessageWriter::WriteNumberedAnew(platform::io::Writer& stream,
                                                         const NumberedMessage& shape,
                                                         std::int64_t n,
                                                         const platform::clock::Time& time) {
  // The numbers n to n + 7 of as many digits as n, none of them 0 nor
  // negative.
  const std::size_t digits = platform::strconv::DecimalSize(n);
  NumberedLine& line = numbered_;
  if (n > 0 && n <= std::numeric_limits<std::int64_t>::max() - 7 &&
      platform::strconv::DecimalSize(n + 7) == digits) {
    if (line.shape != &shape || line.time != time || line.digits != digits) {
      MakeNumberedLine(line, shape, time, digits);
    }
    if (line.PutNumbers(n)) return stream.Write(line.text);
  }
  shape.fill(message_, n);
  return Write(stream, message_);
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
