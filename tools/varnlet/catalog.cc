/*
 * Keeps the table of scenarios the tool can play and prints it as JSON lines. Each row ties a name
 * to the function that plays it and to texts that describe its argument, its output and its exit.
 * Other code reads the rows through a span, while the listing walks the same array, so a row added
 * here shows up in both. The listing is itself a row of the table, which is why its function has
 * the same shape as the others and lists itself too.
 */
#include "tools/varnlet/catalog.h"

#include <string>

#include "orchard/platform/io/io.h"
#include "tools/outputmessage/json.h"
#include "tools/varnlet/hazards.h"
#include "tools/varnlet/scenarios.h"

namespace tools::varnlet {

namespace platform = orchard::platform;
namespace {

// Initialisers are positional and must follow the field order of ScenarioEntry; the order of the
// rows is the order of the listing. Lines::kSomeNotMessages marks rows whose output holds, or may
// hold, lines that are not messages: BLANK_LINES for its empty lines, REPLAY because its bytes
// come from a transcript. Unusual line ends or characters alone do not call for it, so CRLF_OUTPUT
// and LINE_SEPARATORS stay kMessages. The exit is text rather than a number because some rows have
// no fixed one: EXIT_WITH_STATUS depends on its argument and REPLAY on its transcript.
constexpr ScenarioEntry kScenarios[] = {
    {"SIMPLE_OUTPUT", WriteSimpleOutput, "number", "one output message on stdout", "0",
     Lines::kMessages},
    {"SIMPLE_RESOURCE_OUTPUT", WriteSimpleResource, "number", "one message with a resource on stdout",
     "0", Lines::kMessages},
    {"SIMPLE_STATUS_TO_STDERR", WriteStatusToStderr, "number", "one status message on stderr", "0",
     Lines::kMessages},
    {"MIXED_OUTPUT", WriteMixedOutput, "number",
     "a status message and a raw line that is not JSON on stderr", "0", Lines::kSomeNotMessages},
    {"UNPARSEABLE", WriteUnparseableOutput, "number",
     "one message with body, resource and error details on stdout", "0", Lines::kMessages},
    {"EXIT_WITH_ERROR", ExitWithError, "number", "one error message on stderr", "1",
     Lines::kMessages},
    {"EXIT_WITH_WARNING_AND_ERROR", ExitWithWarningAndError, "number",
     "a status message and an error message on stderr", "1", Lines::kMessages},
    {"LONG_OUTPUT", WriteLongOutput, "count", "n output messages on stdout", "0", Lines::kMessages},
    {"LONG_OUTPUT_W_ERRORS", WriteLongOutputWithStderr, "count",
     "n output messages on stdout, a status message on stderr after each even one", "0",
     Lines::kMessages},
    {"LONG_OUTPUT_W_RESOURCES", WriteLongOutputWithResources, "count",
     "as LONG_OUTPUT_W_ERRORS, and a message with three resources on stdout for every third", "0",
     Lines::kMessages},
    {"NO_FINAL_NEWLINE", WriteNoFinalNewline, "count",
     "n output messages on stdout, the last without its line feed", "0", Lines::kMessages},
    {"NOT_JSON", WriteNotJson, "count",
     "n output messages on stdout, each followed by a truncated object and a bare word", "0",
     Lines::kSomeNotMessages},
    {"CRLF_OUTPUT", WriteCrlf, "count",
     "n output messages on stdout, each ending in a carriage return and a line feed", "0",
     Lines::kMessages},
    {"BLANK_LINES", WriteBlankLines, "count",
     "n output messages on stdout with an empty and a blank line between each two", "0",
     Lines::kSomeNotMessages},
    {"INVALID_UTF8", WriteInvalidUtf8, "number",
     "one message on stdout whose body holds raw bytes that are not UTF-8", "0",
     Lines::kSomeNotMessages},
    {"NUL_BYTE", WriteNulByte, "number", "one message on stdout whose body holds a raw NUL byte",
     "0", Lines::kSomeNotMessages},
    {"LARGE_MESSAGE", WriteLargeMessage, "bytes",
     "one message on stdout whose body is n bytes long, in one write", "0", Lines::kMessages},
    {"PACED_OUTPUT", WritePaced, "count", "n output messages on stdout, 100 ms apart", "0",
     Lines::kMessages},
    {"HANG", Hang, "seconds",
     "a status message on stderr, then nothing for n seconds, or until signalled when n is 0 or "
     "less",
     "0", Lines::kMessages},
    {"EXIT_WITH_STATUS", ExitWithStatus, "status",
     "an output message on stdout and a status message on stderr", "-b", Lines::kMessages},
    {"KILL_WITH_SIGNAL", KillWithSignal, "signal",
     "an output message on stdout and a status message on stderr, then death by the signal",
     "signal -b", Lines::kMessages},
    {"CLOSE_STDOUT", CloseStdout, "count",
     "n output messages on stdout, stdout closed, then n status messages on stderr", "0",
     Lines::kMessages},
    {"SPLIT_UTF8", WriteSplitUtf8, "count",
     "n output messages on stdout with multi-byte characters, each line in writes 20 ms apart "
     "that cut inside a character",
     "0", Lines::kMessages},
    {"SPLIT_CRLF", WriteSplitCrlf, "count",
     "n output messages on stdout ending in CR LF, the LF in a write of its own 20 ms later", "0",
     Lines::kMessages},
    {"LINE_SEPARATORS", WriteLineSeparators, "number",
     "one message on stdout whose body holds U+2028 and U+2029 raw", "0", Lines::kMessages},
    {"ORPHAN_HOLDS_OUTPUT", OrphanHoldsOutput, "seconds",
     "an output message on stdout, then a process of its own holds stdout and stderr open for n "
     "seconds after the tool exits",
     "0", Lines::kMessages},
    {"IGNORE_SIGTERM", IgnoreSigterm, "seconds",
     "a status message on stderr, then ignores SIGTERM, SIGINT and SIGHUP for n seconds, or until "
     "killed when n is 0 or less",
     "0", Lines::kMessages},
    {"STDERR_FLOOD", WriteStderrFlood, "count",
     "n status messages on stderr, then one output message on stdout", "0", Lines::kMessages},
    {"SLOW_START", SlowStart, "milliseconds", "nothing for n ms, then one output message on stdout",
     "0", Lines::kMessages},
    {"STDIN_CLOSED", StdinClosed, "count",
     "closes stdin at once, then n output messages on stdout", "0", Lines::kMessages},
    {"STDIN_ECHO", StdinEcho, "count",
     "an output message on stdout for each line read on stdin, as it is read, at most n", "0",
     Lines::kMessages},
    {"BUFFERED_OUTPUT", WriteBuffered, "count",
     "LONG_OUTPUT's bytes on stdout in writes of 4096 bytes that cut lines, the rest at exit", "0",
     Lines::kMessages},
    {"DETACHED_HOLDS_OUTPUT", DetachedHoldsOutput, "seconds",
     "as ORPHAN_HOLDS_OUTPUT, but the process that holds the streams is in a session of its own",
     "0", Lines::kMessages},
    {"REPLAY", Replay, "repeats",
     "the steps of the transcript file that VARNLET_SCRIPT names, played n times (once for 0 or "
     "less)",
     "the transcript's", Lines::kSomeNotMessages},
    {"LIST_SCENARIOS", WriteScenarioList, "ignored",
     "one JSON line for each scenario on stdout, this list", "0", Lines::kSomeNotMessages},
};

}  // namespace

// The span views the constexpr array itself, which lives as long as the program, so callers may
// keep it and nothing is copied.
std::span<const ScenarioEntry> Scenarios() { return kScenarios; }

// Writes its lines straight to Out() rather than wrapping them as output messages, hence
// Lines::kSomeNotMessages in its own row. The number is ignored, and the parameter is there only
// to match the other scenario functions. The first line comes out as
// {"name":"SIMPLE_OUTPUT","b":"number","writes":"one output message on stdout","exit":"0"}. The
// function and the Lines value of a row are not listed.
void WriteScenarioList(MessageWriter& w, std::int64_t /*n*/) {
  platform::io::Writer& out = w.Out();
  for (const ScenarioEntry& s : kScenarios) {
    // Starts afresh for each row, so that one Write carries one whole line with its line feed.
    std::string line = "{\"name\":";
    // AppendJSONString adds the quotes as well as the escapes, so the literals around these calls
    // hold none for the values.
    outputmessage::AppendJSONString(line, s.name);
    line += ",\"b\":";
    outputmessage::AppendJSONString(line, s.number);
    line += ",\"writes\":";
    outputmessage::AppendJSONString(line, s.writes);
    line += ",\"exit\":";
    // Quoted even where it is a plain number, so that a reader finds a string in every row, "0" as
    // well as "signal -b".
    outputmessage::AppendJSONString(line, s.exit);
    line += "}\n";
    // A true result from Write ends the listing early; rows already written stay written, and the
    // remaining ones are not tried.
    if (out.Write(line)) return;
  }
}

}  // namespace tools::varnlet
