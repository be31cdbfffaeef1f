// What bannerad-capture records while the ad runs, each output to its file as the run goes:
// the terminal output as an asciinema recording (event by event, so that a run of any length
// needs no more memory than one frame's bytes), the animated GIF (each picture as soon as the
// next one differs) and the video. An output without a file is not recorded. The first
// failure of each output stops the rest of it and is kept for the end of the run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "bannerad/hosts/capture/capture_video.h"
#include "bannerad/hosts/capture/text_pictures.h"
#include "capturekit/indexed_picture.h"
#include "capturekit/tick_clock.h"
#include "capturekit/video_files.h"
#include "term/ansi_writer.h"
#include "term/text_files.h"

namespace bannerad {

class RunRecorder {
 public:
  struct Files {
    std::FILE* cast = nullptr;
    std::FILE* gif = nullptr;
    std::FILE* video = nullptr;
  };

  // A run on a screen of width x height cells. bitsPerSecond paces the recording's events as
  // a modem line would deliver the bytes; 0 leaves them at the times they were sent.
  RunRecorder(const Files& files, int width, int height, capturekit::ImageScale scale,
              uint32_t bitsPerSecond);
  RunRecorder(const RunRecorder&) = delete;
  RunRecorder& operator=(const RunRecorder&) = delete;

  // Opens the recording and the video before the run; false when the video could not begin.
  bool Begin(std::optional<capturekit::VideoKind> videoKind);
  // Whether anything follows the run as it goes, so that the host must show each frame here.
  bool FollowsTheRun() const;

  // The screen the start-up leaves, before the first frame: the GIF's first picture.
  void ShowStart(uint64_t nowMs);
  // The console's screen as it stands at nowMs, after a frame or at the end.
  void Show(uint64_t nowMs);

  // The recording's first failure (errno), 0 for none.
  int CastError() const { return castError_; }
  // Hands on the GIF's last picture, lasting until endMs; the GIF's first failure (errno),
  // 0 for none.
  int FinishGif(uint64_t endMs);
  // The video's last frames up to endMs; false when the video could not be written.
  bool FinishVideo(uint64_t endMs);
  const capturekit::VideoWriter& Video() const { return video_.Writer(); }

 private:
  void SendCast(std::string_view bytes);
  void RecordCast(uint64_t nowMs);
  void RecordGif(uint64_t nowMs);

  Files files_;
  int width_;
  int height_;
  capturekit::ImageScale scale_;  // of the GIF and the video
  BannerVideo video_;
  bool videoWritten_ = true;
  term::AnsiWriter writer_;
  std::string event_;
  capturekit::TickClock castClock_;
  std::optional<term::PacedCast> pacedCast_;
  int castError_ = 0;
  // Declared after the files are opened and destroyed before they close, so that an
  // abandoned GIF lets go of its file while it is still open.
  TextGif gif_;
  TextTimeline timeline_;
  int gifError_ = 0;
};

}  // namespace bannerad
