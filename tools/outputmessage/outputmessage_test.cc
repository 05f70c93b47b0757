/*
 * Pins the JSON line of an OutputMessage byte for byte, along with the two ways of measuring the
 * buffer it is written into. Messages built from fixed fields go through Marshal, which allocates
 * the worst-case size, and the text is compared with a literal or with a line assembled in the
 * test. The last test writes into room from JSONRoom instead and takes Marshal's text as its
 * reference, so it leans on the other tests for the format itself.
 */
#include "tools/outputmessage/outputmessage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/outputmessage/json.h"

namespace tools::outputmessage {
namespace {

namespace platform = orchard::platform;

constexpr std::int64_t kNoonInLosAngeles = 1622574000;  // 2021-06-01T19:00:00Z
constexpr std::int32_t kPacificDaylight = -7 * 3600;

// Seconds since the Unix epoch, nanoseconds, and the zone's offset in seconds: 19:00:00 UTC less
// 25200 seconds is written as 12:00:00-07:00.
const platform::clock::Time kPacificNoon{kNoonInLosAngeles, 0, kPacificDaylight};

// The line PutJSON writes into room for its worst case, a buffer of
// exactly MaxJSONSize() bytes, so that a write past the room is a heap
// overflow that the sanitizer builds catch.
std::string Marshal(const OutputMessage& m) {
  const auto room = std::make_unique_for_overwrite<char[]>(m.MaxJSONSize());
  // PutJSON returns the end of what it wrote, so the string takes just that range and the
  // uninitialised rest of the buffer is never read.
  return std::string(room.get(), m.PutJSON(room.get()));
}

// Fixes the version at "0.0.1", so a case that needs the version left out has to build its
// OutputMessage directly.
OutputMessage Message(std::string body, std::vector<FakeResource> resources,
                      std::optional<ErrorDetail> error, platform::clock::Time at = kPacificNoon) {
  return {"0.0.1", at, std::move(body), std::move(resources), std::move(error)};
}

const FakeResource kResource1{"Resource1", "New Resource", 7};
const ErrorDetail kExitError{"Error", "Exiting with error 7."};

// `what` labels a failure; `want` is the whole line, so a change in member order or spacing fails
// too.
struct MarshalCase {
  const char* what;
  OutputMessage message;
  const char* want;
};

// Presence is decided field by field: an empty resource list is left out, but a list holding one
// empty resource is written as [{}], and error details that are present but empty as {}.
TEST(PutJSONTest, Lines) {
  // Two zone cases worked out: 19:00:00Z plus 19800 seconds passes midnight, giving 00:30 on 2
  // June. An offset of -28378 seconds is -7:52:58; all of it moves 18:40:00Z to 10:47:02, but the
  // suffix shows only -07:52.
  const MarshalCase cases[] = {
      {"body only", Message("An output message: 7.", {}, {}),
       R"({"version":"0.0.1","body":"An output message: 7.","timestamp":"2021-06-01T12:00:00-07:00"})"},
      {"body and one resource", Message("A status message.", {kResource1}, {}),
       R"({"version":"0.0.1","body":"A status message.","resource_body":[{"name":"Resource1","description":"New Resource","int_data":7}],"timestamp":"2021-06-01T12:00:00-07:00"})"},
      {"error details, no body, zero offset",
       Message("", {}, kExitError, {kNoonInLosAngeles, 0, 0}),
       R"({"version":"0.0.1","error_details":{"error":"Error","context":"Exiting with error 7."},"timestamp":"2021-06-01T19:00:00Z"})"},
      {"everything", Message("An output message: 7.", {kResource1}, kExitError),
       R"({"version":"0.0.1","body":"An output message: 7.","resource_body":[{"name":"Resource1","description":"New Resource","int_data":7}],"error_details":{"error":"Error","context":"Exiting with error 7."},"timestamp":"2021-06-01T12:00:00-07:00"})"},
      {"version and timestamp only", Message("", {}, {}),
       R"({"version":"0.0.1","timestamp":"2021-06-01T12:00:00-07:00"})"},
      {"nothing but the timestamp", OutputMessage{"", kPacificNoon, "", {}, {}},
       R"({"timestamp":"2021-06-01T12:00:00-07:00"})"},
      {"int_data zero left out, negative kept",
       Message("r", {{"Resource0", "New Resource", 0}, {"ResourceX", "", -3}}, {}),
       R"({"version":"0.0.1","body":"r","resource_body":[{"name":"Resource0","description":"New Resource"},{"name":"ResourceX","int_data":-3}],"timestamp":"2021-06-01T12:00:00-07:00"})"},
      {"empty resource", Message("", {FakeResource{}}, {}),
       R"({"version":"0.0.1","resource_body":[{}],"timestamp":"2021-06-01T12:00:00-07:00"})"},
      {"present but empty error details", Message("", {}, ErrorDetail{}),
       R"({"version":"0.0.1","error_details":{},"timestamp":"2021-06-01T12:00:00-07:00"})"},
      {"context without error", Message("", {}, ErrorDetail{"", "c"}),
       R"({"version":"0.0.1","error_details":{"context":"c"},"timestamp":"2021-06-01T12:00:00-07:00"})"},
      {"fraction truncated",
       Message("", {}, {}, {kNoonInLosAngeles, 999'000'000, kPacificDaylight}),
       R"({"version":"0.0.1","timestamp":"2021-06-01T12:00:00-07:00"})"},
      {"half-hour zone", Message("", {}, {}, {kNoonInLosAngeles, 0, 5 * 3600 + 30 * 60}),
       R"({"version":"0.0.1","timestamp":"2021-06-02T00:30:00+05:30"})"},
      {"local mean time offset loses its seconds", Message("", {}, {}, {-3000000000, 0, -28378}),
       R"({"version":"0.0.1","timestamp":"1874-12-07T10:47:02-07:52"})"},
      {"texts escaped", Message("line\none <&>", {{"a\"b", "\xff", 1}}, ErrorDetail{"\t", "\\"}),
       R"({"version":"0.0.1","body":"line\none \u003c\u0026\u003e","resource_body":[{"name":"a\"b","description":"\ufffd","int_data":1}],"error_details":{"error":"\t","context":"\\"},"timestamp":"2021-06-01T12:00:00-07:00"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(Marshal(c.message), c.want) << c.what;
}

// The encoding writes in place into room measured beforehand: texts that
// escape every byte to six, and many resources with the longest numbers,
// must come out whole, with nothing written past the room (which the
// sanitizer builds would catch).
TEST(PutJSONTest, WorstCaseEscapingFits) {
  std::string out;
  // The first three texts grow from 64 bytes to 384 between the quotes. The last is one character
  // of three bytes, U+2028, whose escape takes six.
  for (const std::string& worst : {std::string(64, '\x01'), std::string(64, '<'),
                                   std::string(64, '\xff'), std::string("\xe2\x80\xa8")}) {
    // INT64_MIN has the longest decimal form of its type, 20 characters with the sign. Nine
    // resources make any shortfall in the room for one resource add up.
    std::vector<FakeResource> resources(9, FakeResource{worst, worst, INT64_MIN});
    const OutputMessage m{worst, kPacificNoon, worst, resources, ErrorDetail{worst, worst}};
    std::string quoted;
    // The expected text uses the library's own string encoder, so this test checks the layout and
    // the room; the escapes themselves are pinned by the literals in the Lines test.
    AppendJSONString(quoted, worst);
    std::string resource = R"({"name":)" + quoted + R"(,"description":)" + quoted +
                           R"(,"int_data":-9223372036854775808})";
    std::string list = resource;
    for (int i = 1; i < 9; ++i) list += "," + resource;
    const std::string want = R"({"version":)" + quoted + R"(,"body":)" + quoted +
                             R"(,"resource_body":[)" + list + R"(],"error_details":{"error":)" +
                             quoted + R"(,"context":)" + quoted +
                             R"(},"timestamp":"2021-06-01T12:00:00-07:00"})";
    out = Marshal(m);
    EXPECT_EQ(out, want);
  }
}

// PutJSON into room that JSONRoom measured: whole, within the room, for
// the worst texts too; for texts with nothing to escape the room is the
// line's size and a small constant, however long the body.
TEST(PutJSONTest, MeasuredRoomFits) {
  std::string plain(100000, 'a');
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>('a' + i % 26);
  // The empty text drops the body, the name, the description and both error members, leaving
  // {"int_data":...} and an empty error object.
  for (const std::string& text :
       {std::string(64, '\x01'), std::string(64, '\xff'), std::string("\xe2\x80\xa8"),
        std::string("caf\xc3\xa9"), std::string(), plain}) {
    const OutputMessage m{"0.0.1",
                          kPacificNoon,
                          text,
                          {FakeResource{text, text, INT64_MIN}},
                          ErrorDetail{text, text}};
    const std::size_t room = m.JSONRoom();
    EXPECT_LE(room, m.MaxJSONSize());
    // Sized to exactly the measured room, since PutJSON takes no length and cannot stop at the end
    // by itself.
    std::string out(room, '\0');
    const std::size_t written = static_cast<std::size_t>(m.PutJSON(out.data()) - out.data());
    // Fatal, because the resize below would otherwise lengthen the string and hide the overrun.
    ASSERT_LE(written, room);
    out.resize(written);
    // Marshal's buffer has the worst-case size, so equality also shows that the text does not
    // depend on how the room was measured.
    EXPECT_EQ(out, Marshal(m));
  }
  const OutputMessage large = Message(plain, {}, std::nullopt);
  const std::size_t line =
      plain.size() +
      std::string_view(R"({"version":"0.0.1","body":"","timestamp":"2021-06-01T12:00:00-07:00"})")
          .size();
  EXPECT_EQ(Marshal(large).size(), line);
  // Tells the scan apart from the worst case: at six bytes for each of the 100000 letters the room
  // would pass 600000, far beyond this bound.
  EXPECT_LE(large.JSONRoom(), line + 128);
}

}  // namespace
}  // namespace tools::outputmessage
