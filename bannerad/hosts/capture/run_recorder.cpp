#include "bannerad/hosts/capture/run_recorder.h"

#include <cerrno>

#include "bannerad/console.h"
#include "bannerad/host.h"
#include "cli/output_files.h"

namespace bannerad {

namespace {

constexpr uint32_t kMillisecondsPerSecond = 1000;  // the host's clock counts milliseconds

// The reason of the write that just failed.
int FailureReason() { return errno ? errno : EIO; }

}  // namespace

RunRecorder::RunRecorder(const Files& files, int width, int height, capturekit::ImageScale scale,
                         uint32_t bitsPerSecond)
    : files_(files),
      width_(width),
      height_(height),
      scale_(scale),
      writer_(width, height, term::Charset::kUtf8),
      castClock_(kMillisecondsPerSecond),
      gif_(files.gif, width, height, scale),
      timeline_(width, height,
                [this](const uint8_t* cells, bool blinkShown, uint16_t hundredths, bool last) {
                  return gif_.AddPicture(cells, blinkShown, hundredths, last);
                }) {
  if (bitsPerSecond != 0) pacedCast_.emplace(bitsPerSecond);
}

bool RunRecorder::Begin(std::optional<capturekit::VideoKind> videoKind) {
  if (files_.video != nullptr && !video_.Begin(files_.video, *videoKind, width_, height_, scale_))
    return false;
  if (files_.cast != nullptr) SendCast(term::CastHeader(width_, height_));
  return true;
}

bool RunRecorder::FollowsTheRun() const {
  return files_.cast != nullptr || files_.gif != nullptr || files_.video != nullptr;
}

void RunRecorder::ShowStart(uint64_t nowMs) {
  if (files_.gif != nullptr) RecordGif(nowMs);
}

void RunRecorder::Show(uint64_t nowMs) {
  if (files_.video != nullptr && videoWritten_) videoWritten_ = video_.Show(nowMs, ScreenCells());
  if (files_.cast != nullptr) RecordCast(nowMs);
  if (files_.gif != nullptr) RecordGif(nowMs);
}

int RunRecorder::FinishGif(uint64_t endMs) {
  if (files_.gif != nullptr && gifError_ == 0 && !(timeline_.Finish(endMs) && gif_.Finish()))
    gifError_ = FailureReason();
  return gifError_;
}

bool RunRecorder::FinishVideo(uint64_t endMs) {
  return files_.video == nullptr || (videoWritten_ && video_.Finish(endMs));
}

void RunRecorder::SendCast(std::string_view bytes) {
  if (castError_ == 0 && !cli::WriteBytes(files_.cast, bytes)) castError_ = FailureReason();
}

void RunRecorder::RecordCast(uint64_t nowMs) {
  std::string bytes;
  writer_.Update(ScreenCells(), CursorColumn(), CursorRow(), bytes);
  if (ProgramEnded()) writer_.Finish(bytes);
  if (bytes.empty() || castError_ != 0) return;
  event_.clear();
  if (pacedCast_) {
    pacedCast_->AppendOutput(nowMs, bytes, event_);
  } else {
    castClock_.AdvanceTo(nowMs);
    term::AppendCastOutput(castClock_.Milliseconds(), bytes, event_);
  }
  SendCast(event_);
}

void RunRecorder::RecordGif(uint64_t nowMs) {
  if (gifError_ == 0 && !timeline_.Show(ScreenCells(), nowMs)) gifError_ = FailureReason();
}

}  // namespace bannerad
