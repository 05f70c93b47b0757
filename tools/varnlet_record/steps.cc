/*
 * Turns timed reads, stream ends and the command's exit into transcript text, gathered in text_
 * and handed to the file in chunks. While held_ is empty a write is appended directly; a close
 * starts a queue that later events join, so order is kept. The queue drains through Settle, Exited
 * or overflow, and End finishes the transcript.
 */
#include "tools/varnlet_record/steps.h"

#include <sys/wait.h>

#include <algorithm>
#include <utility>

#include "tools/transcript/transcript.h"
#include "tools/transcript/write.h"

namespace tools::varnlet_record {
namespace {

// How much step text is gathered before it goes to the file.
constexpr std::size_t kFlushAt = std::size_t{64} * 1024;

}  // namespace

void StepWriter::Write(Clock::time_point at, int fd, std::string_view bytes) {
  if (exited_) {
    Append(*exited_, fd, false, bytes);
    return;
  }
  if (held_.empty()) {
    Append(at, fd, false, bytes);
    return;
  }
  held_.push_back({at, fd, false, std::string(bytes)});
  held_bytes_ += bytes.size();
  if (held_bytes_ <= kMaxHeld) return;
  // Too much behind the end: take it as a close on purpose.
  while (!held_.empty()) {
    Append(held_.front());
    held_.pop_front();
  }
  // Later closes went out too, however recent, so the next write is appended directly.
  held_bytes_ = 0;
}

void StepWriter::Close(Clock::time_point at, int fd) {
  if (!exited_) held_.push_back({at, fd, true, {}});
}

void StepWriter::Exited(Clock::time_point at) {
  if (exited_) return;
  for (const Held& held : held_) {
    // With the command's end at 100 ms, a close at 99 is dropped but one at 50 is written.
    if (held.close && at - held.at < kCloseGrace) continue;
    Append(held);
  }
  held_.clear();
  held_bytes_ = 0;
  exited_ = at;
}

void StepWriter::Settle(Clock::time_point now) {
  while (!held_.empty()) {
    const Held& front = held_.front();
    if (front.close && now - front.at < kCloseGrace) break;
    // front refers into the deque, so its size is taken before the pop.
    held_bytes_ -= front.bytes.size();
    Append(front);
    held_.pop_front();
  }
}

std::optional<std::chrono::milliseconds> StepWriter::UntilSettled(Clock::time_point now) const {
  if (held_.empty()) return std::nullopt;
  // Rounded up, so that a caller waiting this long doesn't wake before the close can settle.
  const auto left = held_.front().at + kCloseGrace - now;
  return std::max(std::chrono::milliseconds(0),
                  std::chrono::ceil<std::chrono::milliseconds>(left));
}

orchard::platform::errors::Error StepWriter::End(Clock::time_point end, int status) {
  Exited(end);
  PauseUntil(*exited_);
  if (WIFSIGNALED(status) && transcript::EndsTheProcess(WTERMSIG(status))) {
    transcript::AppendSignal(text_, WTERMSIG(status));
  } else {
    transcript::AppendExit(text_, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  if (end - *exited_ > kCloseGrace) {
    // written_ms_ is now the rounded command end: an exit at 0.4 ms and an end at 80.6 give 81 -
    // 0.
    transcript::AppendHold(text_, std::min(MsOf(end) - written_ms_, transcript::kMaxSleepMs));
  }
  Flush(true);
  return failure_;
}

std::int64_t StepWriter::MsOf(Clock::time_point at) const {
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(at - start_).count();
  return (us + 500) / 1000;
}

void StepWriter::PauseUntil(Clock::time_point at) {
  const std::int64_t ms = MsOf(at);
  while (ms > written_ms_) {
    // A longer pause is split over several sleep steps.
    const std::int64_t step = std::min(ms - written_ms_, transcript::kMaxSleepMs);
    transcript::AppendSleep(text_, step);
    written_ms_ += step;
  }
}

void StepWriter::Append(Clock::time_point at, int fd, bool close, std::string_view bytes) {
  PauseUntil(at);
  if (close) {
    transcript::AppendClose(text_, fd);
  } else {
    transcript::AppendWrite(text_, fd, bytes);
  }
  Flush(false);
}

void StepWriter::Flush(bool all) {
  if (!all && text_.size() < kFlushAt) return;
  // After a failure text is still cleared, so it cannot pile up.
  if (!failure_) failure_ = file_.Write(text_);
  text_.clear();
}

}  // namespace tools::varnlet_record
