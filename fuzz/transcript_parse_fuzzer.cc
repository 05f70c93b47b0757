// Fuzz target: the parser of replay transcripts. A refusal names a line of
// the input and is one line of text; an accepted transcript holds only
// steps a player can carry out (an ending last, or followed by one hold), and written back as a transcript (every
// write in base64) it parses to the same steps and bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "tools/outputmessage/json.h"
#include "tools/transcript/transcript.h"

namespace orchard::fuzz {
namespace {

namespace transcript = tools::transcript;

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Standard padded base64, three bytes to four characters: "M" is the group 0x4D0000 and gives
// "TQ==", "Ma" gives "TWE=".
std::string Base64(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // The unsigned char cast keeps a byte of 0x80 or more from spreading its sign over the rest of
    // the group.
    std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += kBase64[(group >> 18) & 63];
    out += kBase64[(group >> 12) & 63];
    // A missing byte leaves zero bits in the group; "=" marks a character made of nothing but
    // those.
    out += i + 1 < bytes.size() ? kBase64[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kBase64[group & 63] : '=';
  }
  return out;
}

// The encoder writes the surrounding quotes itself, so callers add none, while Base64 text is
// quoted by hand.
std::string String(std::string_view text) {
  std::string out;
  tools::outputmessage::AppendJSONString(out, text);
  return out;
}

// The quotes are part of the result. Any number but 0 and 1 gives stderr, so CheckSteps must have
// limited `fd` to 0 to 2 before.
const char* StreamName(int fd) {
  return fd == 0 ? "\"stdin\"" : fd == 1 ? "\"stdout\"" : "\"stderr\"";
}

// The transcript `t` written back as text, one step a line.
std::string WriteBack(const transcript::Transcript& t) {
  // Run this only on a transcript that passed CheckSteps: it follows each step's offset into the
  // bytes or the messages without a test of its own.
  std::string text;
  for (const transcript::Step& s : t.steps) {
    switch (s.kind) {
      case transcript::StepKind::kWrite:
        // A write may hold any bytes, and the JSON string encoder would replace invalid UTF-8 by
        // U+FFFD, so plain text could not bring them back.
        text += std::string(s.fd == 1 ? "{\"out_base64\":\"" : "{\"err_base64\":\"") +
                Base64(t.Bytes(s)) + "\"}";
        break;
      case transcript::StepKind::kSleep:
        text += "{\"sleep_ms\":" + std::to_string(s.number) + "}";
        break;
      case transcript::StepKind::kRead:
        // kReadAll is a marker, not a count, and has its own spelling.
        text += "{\"read\":" +
                (s.number == transcript::kReadAll ? "\"all\"" : std::to_string(s.number)) + "}";
        break;
      case transcript::StepKind::kClose:
        text += std::string("{\"close\":") + StreamName(s.fd) + "}";
        break;
      case transcript::StepKind::kExit:
        text += "{\"exit\":" + std::to_string(s.number) + "}";
        break;
      case transcript::StepKind::kHold:
        text += "{\"hold_ms\":" + std::to_string(s.number) + "}";
        break;
      case transcript::StepKind::kSignal:
        text += "{\"signal\":" + std::to_string(s.number) + "}";
        break;
      case transcript::StepKind::kMessage: {
        // For a message, `offset` is an index into `messages`; for a write it is a position in the
        // stored bytes.
        const tools::outputmessage::OutputMessage& m = t.messages[s.offset];
        text += std::string("{\"message\":{\"stream\":") + StreamName(s.fd) +
                ",\"body\":" + String(m.body) + ",\"resource_body\":[";
        for (std::size_t i = 0; i < m.resource_body.size(); ++i) {
          const auto& r = m.resource_body[i];
          text += std::string(i > 0 ? "," : "") + "{\"name\":" + String(r.name) +
                  ",\"description\":" + String(r.description) +
                  ",\"int_data\":" + std::to_string(r.int_data) + "}";
        }
        text += "]";
        // The key is left out when there is no error, so that its absence survives the round trip
        // as well as its content.
        if (m.error) {
          text += ",\"error_details\":{\"error\":" + String(m.error->error) +
                  ",\"context\":" + String(m.error->context) + "}";
        }
        text += "}}";
        break;
      }
    }
    text += "\n";
  }
  return text;
}

// The steps a player can carry out, each within the transcript's storage.
void CheckSteps(const transcript::Transcript& t, std::string_view input) {
  FUZZ_CHECK(!t.steps.empty(), Shown(input));
  for (std::size_t i = 0; i < t.steps.size(); ++i) {
    const transcript::Step& s = t.steps[i];
    // An ending is the last step, or the one before a hold that is.
    const bool last = i + 1 == t.steps.size() ||
                      (i + 2 == t.steps.size() && t.steps[i + 1].kind == transcript::StepKind::kHold);
    // Works together with `last`. In {exit, hold} the exit passes because a final hold follows,
    // and the hold passes because an ending stands before it. In {exit, exit} the first one fails.
    const bool after_ending = i > 0 && (t.steps[i - 1].kind == transcript::StepKind::kExit ||
                                        t.steps[i - 1].kind == transcript::StepKind::kSignal);
    switch (s.kind) {
      case transcript::StepKind::kWrite:
        // WriteBack and the final comparison read these bytes, so the range has to be proved here
        // first.
        FUZZ_CHECK(s.offset + s.size <= t.bytes.Size(), Shown(input));
        FUZZ_CHECK(s.fd == 1 || s.fd == 2, Shown(input));
        break;
      case transcript::StepKind::kSleep:
        FUZZ_CHECK(s.number >= 0 && s.number <= transcript::kMaxSleepMs, Shown(input));
        break;
      case transcript::StepKind::kRead:
        FUZZ_CHECK(s.fd == 0, Shown(input));
        FUZZ_CHECK(s.number == transcript::kReadAll ||
                       (s.number >= 0 && s.number <= transcript::kMaxReadBytes),
                   Shown(input));
        break;
      case transcript::StepKind::kClose:
        FUZZ_CHECK(s.fd >= 0 && s.fd <= 2, Shown(input));
        break;
      case transcript::StepKind::kExit:
        FUZZ_CHECK(last && s.number >= 0 && s.number <= 255, Shown(input));
        break;
      case transcript::StepKind::kHold:
        // A hold is accepted in one place only: at the very end, straight after an exit or a
        // signal.
        FUZZ_CHECK(after_ending && i + 1 == t.steps.size(), Shown(input));
        FUZZ_CHECK(s.number >= 0 && s.number <= transcript::kMaxSleepMs, Shown(input));
        break;
      case transcript::StepKind::kSignal:
        // Not every signal number will do: the step counts as an ending, so the signal must be one
        // that ends the process.
        FUZZ_CHECK(last && transcript::EndsTheProcess(s.number), Shown(input));
        break;
      case transcript::StepKind::kMessage:
        // Strictly less, as this is an index; the write case compares an end position and allows
        // equality.
        FUZZ_CHECK(s.offset < t.messages.size(), Shown(input));
        FUZZ_CHECK(s.fd == 1 || s.fd == 2, Shown(input));
        break;
    }
  }
}

bool SameMessage(const tools::outputmessage::OutputMessage& a,
                 const tools::outputmessage::OutputMessage& b) {
  // Equal sizes let the loop index both lists with one counter, and equal presence of the error
  // lets the last line read `b.error` after testing only `a.error`.
  if (a.body != b.body || a.resource_body.size() != b.resource_body.size() ||
      a.error.has_value() != b.error.has_value()) {
    return false;
  }
  for (std::size_t i = 0; i < a.resource_body.size(); ++i) {
    const auto& x = a.resource_body[i];
    const auto& y = b.resource_body[i];
    if (x.name != y.name || x.description != y.description || x.int_data != y.int_data) {
      return false;
    }
  }
  return !a.error || (a.error->error == b.error->error && a.error->context == b.error->context);
}

}  // namespace
}  // namespace orchard::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fuzz = orchard::fuzz;
  namespace transcript = tools::transcript;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  transcript::Transcript t;
  if (const auto err = transcript::Parse(input, t)) {
    std::size_t lines = 1;
    for (const char c : input) lines += c == '\n' ? 1 : 0;
    FUZZ_CHECK(err->line <= lines, fuzz::Shown(input));
    FUZZ_CHECK(!err->what.empty(), fuzz::Shown(input));
    FUZZ_CHECK(err->what.find('\n') == std::string::npos, fuzz::Shown(err->what));
    // A refusal ends the run here; what `t` holds after one is not looked at.
    return 0;
  }
  // Must come before WriteBack, which relies on the ranges proved here.
  fuzz::CheckSteps(t, input);
  const std::string back = fuzz::WriteBack(t);
  // A fresh transcript, so nothing from the first parse can hide a loss in the second.
  transcript::Transcript again;
  const auto err = transcript::Parse(back, again);
  FUZZ_CHECK(!err, fuzz::Shown(back) + " " + (err ? err->what : ""));
  // Needed before the loop, which indexes both step lists with the same counter.
  FUZZ_CHECK(again.steps.size() == t.steps.size(), fuzz::Shown(back));
  for (std::size_t i = 0; i < t.steps.size(); ++i) {
    const transcript::Step& a = t.steps[i];
    const transcript::Step& b = again.steps[i];
    // Offsets are left out, as they only say where the data is stored; the bytes and messages they
    // lead to are compared below.
    FUZZ_CHECK(a.kind == b.kind && a.fd == b.fd && a.number == b.number, fuzz::Shown(back));
    if (a.kind == transcript::StepKind::kWrite) {
      FUZZ_CHECK(t.Bytes(a) == again.Bytes(b), fuzz::Shown(back));
    }
    if (a.kind == transcript::StepKind::kMessage) {
      FUZZ_CHECK(fuzz::SameMessage(t.messages[a.offset], again.messages[b.offset]),
                 fuzz::Shown(back));
    }
  }
  return 0;
}
