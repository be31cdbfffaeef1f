// The video encoder module's one class: H.264 in MP4 or VP9 in WebM through FFmpeg's
// libraries, for VideoWriter (video_files.h), which says what a file holds. The caller's
// thread converts each frame; a thread of the encoder's own sends the converted frames to the
// encoder and the file, so that the encoder never waits for a conversion.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "capturekit/video_encoder.h"
#include "capturekit/yuv420.h"

struct AVCodecContext;
struct AVDictionary;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct AVStream;

namespace capturekit {

class FfmpegVideo final : public VideoEncoder {
 public:
  FfmpegVideo() = default;
  FfmpegVideo(const FfmpegVideo&) = delete;
  FfmpegVideo& operator=(const FfmpegVideo&) = delete;
  // Frees whatever a file never finished holds.
  ~FfmpegVideo() override;

  bool Begin(std::FILE* out, VideoKind kind, int width, int height, ImageScale scale,
             FrameRate rate) override;
  bool AddFrame(const uint8_t* pixels, const uint8_t* palette) override;
  bool Finish() override;
  const std::string& Error() const override { return error_; }
  int WriteError() const override { return writeError_; }

 private:
  bool Fail(const char* what, int code);
  // What the caller's thread returns once the encoder's thread has failed: errno is the
  // failed write's.
  bool Failed();
  bool Send(const AVFrame* frame);
  // The encoder's thread: sends the converted frames in order until told the run has ended.
  void SendFrames();
  // Stops the encoder's thread after the frames it holds, or at once when abandon is set.
  void StopSending(bool abandon);
  void Release();

  // The stream's buffers.
  static constexpr int kIoBufferBytes = 1 << 16;
  // The stream's callbacks (ffmpeg_stream.cpp): writing, seeking, and reading back for moving
  // the index first.
  static int WritePacket(void* opaque, uint8_t* data, int size);
  static int64_t Seek(void* opaque, int64_t offset, int whence);
  static int ReadPacket(void* opaque, uint8_t* data, int size);
  static int OpenForReading(AVFormatContext* format, struct AVIOContext** pb, const char* url,
                            int flags, struct AVDictionary** options);
  static int CloseReading(AVFormatContext* format, struct AVIOContext* pb);

  std::FILE* out_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  ImageScale scale_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVStream* stream_ = nullptr;
  AVPacket* packet_ = nullptr;
  std::optional<Yuv420Converter> converter_;

  // Converted frames wait for the encoder's thread in sending_; the frames it has sent are
  // free_ again. A few are enough for the caller to convert one while another is encoded.
  static constexpr int kFramesInFlight = 3;
  std::vector<AVFrame*> pool_;
  std::deque<AVFrame*> sending_;
  std::vector<AVFrame*> free_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ending_ = false;   // no frame follows those in sending_
  bool abandon_ = false;  // nor are those sent
  bool failed_ = false;   // the encoder's thread has failed; error_ says why
  std::thread sender_;
  int64_t frames_ = 0;
  int64_t readOffset_ = 0;  // where the reading-back stream stands
  int writeError_ = 0;      // errno of the first write that failed
  std::string error_;
};

}  // namespace capturekit
