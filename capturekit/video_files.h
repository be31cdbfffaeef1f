// Video files of a 256-colour screen, for posting where a GIF is too big: H.264 in MP4 or VP9
// in WebM, through FFmpeg's libraries. Every screen pixel becomes a whole block of the file's
// pixels (nearest neighbour, no smoothing), the frames come at an exact rational rate, and the
// encoders are set for quality high enough that a single dot of one colour survives.
//
// Like the picture writers, a VideoWriter sends the file to a stdio stream the caller opened
// and will close; a false result means the stream now holds a broken file, with Error() saying
// why and errno set when a write failed. A stream that cannot seek (a pipe, standard output)
// gets a fragmented MP4, which needs no going back; a file open for reading too (as the
// capture tools' outputs are) an MP4 whose index comes first, so that players can start before
// the whole file has arrived; a file open for writing only keeps the index at the end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "capturekit/indexed_picture.h"
#include "cli/arguments.h"
#include "cli/output_files.h"

struct AVCodecContext;
struct AVDictionary;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct AVStream;

namespace capturekit {

enum class VideoKind : uint8_t {
  kMp4,   // H.264, High profile, 4:2:0
  kWebm,  // VP9, profile 0, 4:2:0
};

// The kind a file name asks for by its extension, .mp4 or .webm in any case, and MP4 for "-",
// standard output; none for others.
std::optional<VideoKind> VideoKindFor(std::string_view path);

// Frames a second as the exact fraction frames / seconds.
struct FrameRate {
  int frames = 0;
  int seconds = 1;
};

class VideoWriter {
 public:
  VideoWriter() = default;
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;
  // Frees whatever a file never finished holds.
  ~VideoWriter();

  // Every frame is width x height palette indices, each pixel a scale.width x scale.height
  // block of the file. The file's size must come out even both ways, as 4:2:0 needs.
  bool Begin(std::FILE* out, VideoKind kind, int width, int height, ImageScale scale,
             FrameRate rate);
  // One frame, lasting one frame period: pixels row by row, palette of 256 8-bit red, green,
  // blue.
  bool AddFrame(const uint8_t* pixels, const uint8_t* palette);
  // Sends what the encoder still holds and ends the file.
  bool Finish();

  int Frames() const { return static_cast<int>(frames_); }
  // What failed, for the user: the library's reason, or the system's for a write.
  const std::string& Error() const { return error_; }
  // errno of the write that failed, or 0 when the failure was not a write's.
  int WriteError() const { return writeError_; }

  // The luma and chroma a colour becomes (BT.709, limited range, as the file is tagged).
  struct Yuv {
    uint8_t y, cb, cr;
  };
  static Yuv ToYuv(const uint8_t* rgb);

 private:
  bool Fail(const char* what, int code);
  bool Send(const AVFrame* frame);
  void Release();

  // The stream's buffers.
  static constexpr int kIoBufferBytes = 1 << 16;
  // The stream's callbacks (video_stream.cpp): writing, seeking, and reading back for moving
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
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int64_t frames_ = 0;
  int64_t readOffset_ = 0;  // where the reading-back stream stands
  int writeError_ = 0;      // errno of the first write that failed
  std::string error_;
};

// What a capture tool reports when writer failed on --video, written to stream at path: a
// write's failure as every output's (the system's reason), anything else with the libraries'.
cli::ArgumentProblem VideoFailure(const VideoWriter& writer, cli::OutputFiles& outputs,
                                  std::FILE* stream, const std::string& path);

}  // namespace capturekit
