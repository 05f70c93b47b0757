#include "tools/varnlet/hazard_lines.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <thread>

#include "orchard/platform/process/process.h"
#include "tools/varnlet/hazards.h"
#include "tools/varnlet/message.h"
#include "tools/varnlet/numbered.h"

namespace tools::varnlet {

namespace platform = orchard::platform;

Line& EncodeBodyLine(std::string_view prefix, std::int64_t n, std::string_view suffix) {
  outputmessage::OutputMessage& msg = SetBodyOnly(prefix, n, suffix);
  RenewOutputMessage(msg);
  Line& line = TheLine();
  line.Encode(msg);
  return line;
}

Line& EncodeOutputLine(std::int64_t i) { return EncodeBodyLine("An output message: ", i, "."); }

Line& EncodeStatusLine(std::int64_t i) { return EncodeBodyLine("A status message: ", i, "."); }

void WriteIgnoringFailure(platform::io::Writer& stream, std::string_view text) {
  (void)stream.Write(text);
}

void WriteLineIgnoringFailure(platform::io::Writer& stream, Line& line) {
  line.Append("\n");
  (void)line.WriteTo(stream);
}

void WriteInPieces(platform::io::Writer& stream, const Line& line,
                   std::span<const std::size_t> cuts, std::chrono::milliseconds pause) {
  std::size_t from = 0;
  for (std::size_t i = 0; i <= cuts.size() && !stream.Gone(); ++i) {
    if (i > 0) std::this_thread::sleep_for(pause);
    const std::size_t to = i < cuts.size() ? cuts[i] : line.Text().size();
    (void)line.WritePieceTo(stream, from, to);
    from = to;
  }
}

void WaitSecondsOrForever(std::int64_t n) {
  if (n <= 0) {
    for (;;) ::pause();  // until a signal ends the process
  }
  // In steps of a day at most, so that no duration overflows.
  constexpr std::int64_t kStep = 86400;
  for (std::int64_t left = n; left > 0; left -= std::min(left, kStep)) {
    std::this_thread::sleep_for(std::chrono::seconds(std::min(left, kStep)));
  }
}

void DieBySignal(int signal) {
  // No core file in the harness's directory, whatever the signal.
  const rlimit no_core{.rlim_cur = 0, .rlim_max = 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  std::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal);
}

void CloseStream(int fd) {
  // Closing the descriptor alone would let the next file opened (by the
  // launch logger, say) take its number: put /dev/null there, which closes
  // the stream the reader holds all the same.
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, fd);
    ::close(null);
  } else {
    ::close(fd);
  }
}

void RefuseNumber(std::string_view scenario, std::int64_t n, std::string_view takes) {
  std::string text(scenario);
  text += Numbered(": -b ", n, " is out of range: ");
  text += takes;
  text += ".\n";
  WriteIgnoringFailure(platform::io::Stderr(), text);
  platform::process::Exit(kRefusedNumberExitStatus);
}

}  // namespace tools::varnlet
