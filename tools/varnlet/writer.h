// The one way a scenario writes its message lines.
//
// Each run of a scenario gets a MessageWriter, which owns what every line is
// made from: the message record, the line the record is encoded into, and
// the clock that times it. One call renews the message's version and time,
// encodes it and writes the line with its line feed; a hazard that bends a
// line (cuts it, puts raw bytes in it, ends it otherwise) has the writer
// encode it, bends the Line it gets back, and writes that.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orchard/platform/clock/clock.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/platform/io/io.h"
#include "tools/outputmessage/outputmessage.h"
#include "tools/varnlet/line.h"
#include "tools/varnlet/message_clock.h"

namespace tools::varnlet {

// The format version every message carries.
inline constexpr std::string_view kFormatVersion = "0.0.1";

// The body of a message that has only a body: "<prefix><n><suffix>" for
// the number n of the line. A writer keeps the line of a text it was given
// and knows the text again by where its bytes are: they must not change
// while the writer lives (string literals and constants never do).
struct BodyText {
  std::string_view prefix;
  std::string_view suffix;
};

// "An output message: <n>." and "A status message: <n>.", the bodies most
// lines carry.
inline constexpr BodyText kOutputBody{"An output message: ", "."};
inline constexpr BodyText kStatusBody{"A status message: ", "."};

// A message whose texts and integers hold, in decimal, numbers from n to
// n + 7, as `fill` makes it for n: `fill` sets the body, resources and
// error details of the record it is given from n alone.
struct NumberedMessage {
  void (*fill)(outputmessage::OutputMessage& msg, std::int64_t n);
};

// Makes and writes the message lines of one run of a scenario.
// Thread-compatible: one writer per thread.
class MessageWriter {
 public:
  // Writes the lines of the scenario named `scenario` (for its refusals)
  // to `out` and `err`, timed by `clock`.
  MessageWriter(std::string_view scenario, MessageClock clock, orchard::platform::io::Writer& out,
                orchard::platform::io::Writer& err);

  // The same on standard output and standard error.
  explicit MessageWriter(std::string_view scenario, MessageClock clock = {})
      : MessageWriter(scenario, clock, orchard::platform::io::Stdout(),
                      orchard::platform::io::Stderr()) {}

  MessageWriter(const MessageWriter&) = delete;
  MessageWriter& operator=(const MessageWriter&) = delete;

  // The name of the scenario the lines are written for.
  std::string_view Scenario() const { return scenario_; }

  // The scenario's standard output and standard error.
  orchard::platform::io::Writer& Out() const { return out_; }
  orchard::platform::io::Writer& Err() const { return err_; }

  // The record a scenario fills before Write: it sets the body, resources
  // and error details; Write sets the rest. Keeping one record keeps its
  // storage, so a long scenario allocates nothing per line.
  outputmessage::OutputMessage& Message() { return message_; }

  // Gives `msg` the version kFormatVersion and the clock's time, encodes it
  // and writes its line and a line feed to `stream` in one Write, which an
  // FdWriter turns into one write(2). Returns the write's error; there is
  // no retry. A stream that is gone for good gets nothing, and its error
  // comes back at once. Throws std::bad_alloc when room for the line cannot
  // be had (only a message of many megabytes needs more than a few hundred
  // bytes).
  orchard::platform::errors::Error Write(orchard::platform::io::Writer& stream,
                                         outputmessage::OutputMessage& msg);

  // Write of Message().
  orchard::platform::errors::Error Write(orchard::platform::io::Writer& stream) {
    return Write(stream, message_);
  }

  // Write of the message with only the body of `text` and `n`, without
  // touching Message(): the same bytes, made from the kept line of the
  // same text within the same clock second with the number written over,
  // so that a long scenario writes a number per line and copies nothing.
  // Making the line costs so little that it is made even for a stream that
  // is gone, whose Write then refuses it at once.
  orchard::platform::errors::Error WriteBody(orchard::platform::io::Writer& stream,
                                             const BodyText& text, std::int64_t n) {
    return stream.Write(BodyLineOf(stream, text, Now(), n).text);
  }

  // Write of the message `shape` makes for `n`, in Message(): the same
  // bytes, made where it can be from a kept line of the shape for numbers
  // of as many digits within the same clock second, with the numbers
  // written over it. A shape whose lines cannot be made so (a number that
  // is not the decimal text of n + 0 to 7) is encoded each time.
  orchard::platform::errors::Error WriteNumbered(orchard::platform::io::Writer& stream,
                                                 const NumberedMessage& shape, std::int64_t n) {
    const orchard::platform::clock::Time time = Now();
    NumberedLine& line = numbered_;
    if (line.shape == &shape && line.time == time && line.PutNumbers(n)) {
      return stream.Write(line.text);
    }
    return WriteNumberedAnew(stream, shape, n, time);
  }

  // Gives `msg` its version and time as Write does and encodes it into the
  // writer's line, without a line ending; returns the line, valid until the
  // next call, for the caller to bend and write.
  Line& Encode(outputmessage::OutputMessage& msg);

  // Encode of the message with only the body of `text` and `n`, as
  // WriteBody makes it.
  Line& EncodeBody(const BodyText& text, std::int64_t n);

  // Writes the line as Encode or EncodeBody left it, bent or not, in one
  // Write, and ignores a failure, as every scenario does.
  void WriteLine(orchard::platform::io::Writer& stream) const { (void)line_.WriteTo(stream); }

  // Writes the line in pieces cut at `cuts` (ascending positions inside the
  // text), one Write per piece, with `pause` between two writes. A failed
  // write is ignored; once the stream is gone nothing more is written or
  // waited for.
  void WriteLineInPieces(orchard::platform::io::Writer& stream, std::span<const std::size_t> cuts,
                         std::chrono::milliseconds pause) const;

 private:
  // The kept line of a body-only message for one text and one second: the
  // text with the last number written and a line feed, and where the
  // number is.
  struct BodyLine {
    BodyText of;                          // the text it was made for
    orchard::platform::clock::Time time;  // whole seconds and zone offset
    std::string text;
    std::size_t number_at = 0;
    std::size_t number_size = 0;
    std::int64_t number = 0;
    bool made = false;

    // Whether this is the kept line of `body` at `at`.
    bool Matches(const BodyText& body, const orchard::platform::clock::Time& at) const {
      return body.prefix.data() == of.prefix.data() && at.seconds == time.seconds && made &&
             body.suffix.data() == of.suffix.data() && body.prefix.size() == of.prefix.size() &&
             body.suffix.size() == of.suffix.size() && at.offset == time.offset;
    }

    // Writes `n` over the number: a count a few on from the last number
    // that changes only its last digit changes that digit alone; see
    // PutOtherNumber for the rest.
    void PutNumber(std::int64_t n) {
      // Compared before subtracted, so that nothing overflows.
      if (n > number && number >= 0 && n - number < 10) {
        char& last_digit = text[number_at + number_size - 1];
        const std::int64_t digit = last_digit + (n - number);
        if (digit <= '9') {
          last_digit = static_cast<char>(digit);
          number = n;
          return;
        }
      }
      PutOtherNumber(n);
    }

    // A number a few on from the last changes its last digits in place;
    // any other number is written whole, moving what follows when its
    // length changed.
    void PutOtherNumber(std::int64_t n);
  };

  // The time of a message made now: the clock's second, with the zone's
  // offset read once a second.
  orchard::platform::clock::Time Now() {
    const std::int64_t seconds = clock_.Seconds();
    if (!second_known_ || seconds != second_.seconds) NewSecond(seconds);
    return second_;
  }

  // Reads the zone's offset for a second not seen before.
  void NewSecond(std::int64_t seconds);

  // The kept line of `text` at `time` with the number `n` in it: the one
  // last used on `stream` when it matches (a scenario writes one text to
  // each stream at a time), made anew when none does.
  BodyLine& BodyLineOf(const orchard::platform::io::Writer& stream, const BodyText& text,
                       const orchard::platform::clock::Time& time, std::int64_t n) {
    std::size_t& hint = &stream == &err_ ? err_body_ : out_body_;
    BodyLine& last = bodies_[hint];
    if (!last.Matches(text, time)) return OtherBodyLine(hint, text, time, n);
    last.PutNumber(n);
    return last;
  }

  // BodyLineOf when the line last used on the stream does not match: found
  // among the others, or made in place of the oldest that no stream uses
  // now; `hint` then names it.
  BodyLine& OtherBodyLine(std::size_t& hint, const BodyText& text,
                          const orchard::platform::clock::Time& time, std::int64_t n);

  // The kept line of a numbered message for one shape, one second and one
  // length of its numbers: the text with the last numbers written and a
  // line feed, and where each number is and what it adds to n.
  struct NumberedLine {
    struct Slot {
      std::size_t at;
      std::int64_t offset;
    };
    const NumberedMessage* shape = nullptr;
    orchard::platform::clock::Time time;
    std::size_t digits = 0;  // of every number in it
    bool usable = false;     // false: the shape's lines are encoded
    std::string text;
    std::vector<Slot> slots;
    std::int64_t most_added = 0;  // the largest offset
    std::int64_t number = 0;

    // Writes the numbers of `n` over those of the last when it can without
    // changing their length: in place when n is a few on, whole otherwise.
    // Returns false when it cannot; the line must then be made again.
    bool PutNumbers(std::int64_t n);
  };

  // WriteNumbered when the kept line does not serve: made anew when n's
  // numbers have as many digits, none is 0 or negative (an integer member
  // of 0 is left out) and no number passes the largest; otherwise the
  // message is encoded.
  orchard::platform::errors::Error WriteNumberedAnew(orchard::platform::io::Writer& stream,
                                                     const NumberedMessage& shape, std::int64_t n,
                                                     const orchard::platform::clock::Time& time);

  // Makes `line` the kept line of `shape` at `time` for numbers of
  // `digits` digits, found from the encoder's lines: usable only when the
  // lines it then makes are the encoder's.
  void MakeNumberedLine(NumberedLine& line, const NumberedMessage& shape,
                        const orchard::platform::clock::Time& time, std::size_t digits);

  std::string_view scenario_;
  MessageClock clock_;
  orchard::platform::io::Writer& out_;
  orchard::platform::io::Writer& err_;
  outputmessage::OutputMessage message_;
  Line line_;
  // The last second read and its time.
  orchard::platform::clock::Time second_;
  bool second_known_ = false;
  // A few kept body lines: a scenario alternates between two or three
  // texts at most. The one last used on each stream is tried first.
  std::array<BodyLine, 4> bodies_;
  std::size_t out_body_ = 0;
  std::size_t err_body_ = 1;
  std::size_t next_body_ = 0;
  // The kept line of the last numbered shape written.
  NumberedLine numbered_;
};

}  // namespace tools::varnlet
