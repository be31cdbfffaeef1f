// Video files of a 256-colour screen, for posting where a GIF is too big: H.264 in MP4 or VP9
// in WebM, through FFmpeg's libraries, which live in a module of their own (video_encoder.h)
// loaded by the first Begin. Every screen pixel becomes a whole block of the file's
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
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "capturekit/indexed_picture.h"
#include "capturekit/video_encoder.h"
#include "cli/arguments.h"
#include "cli/output_files.h"

namespace capturekit {

// The kind a file name asks for by its extension, .mp4 or .webm in any case, and MP4 for "-",
// standard output; none for others.
std::optional<VideoKind> VideoKindFor(std::string_view path);

// Where the encoder module is: in the library folder beside the program's own (bin/../lib/...
// in the build tree and under the installed prefix alike).
std::string VideoModulePath();

class VideoWriter {
 public:
  VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;
  // Frees whatever a file never finished holds.
  ~VideoWriter();

  // Every frame is width x height palette indices, each pixel a scale.width x scale.height
  // block of the file. The file's size must come out even both ways, as 4:2:0 needs. Fails,
  // with nothing written, when the encoder module cannot be loaded.
  bool Begin(std::FILE* out, VideoKind kind, int width, int height, ImageScale scale,
             FrameRate rate);
  // One frame, lasting one frame period: pixels row by row, palette of 256 8-bit red, green,
  // blue.
  bool AddFrame(const uint8_t* pixels, const uint8_t* palette);
  // Sends what the encoder still holds and ends the file.
  bool Finish();

  int Frames() const { return frames_; }
  // What failed, for the user: the library's reason, or the system's for a write.
  const std::string& Error() const;
  // errno of the write that failed, or 0 when the failure was not a write's.
  int WriteError() const;

  using Yuv = capturekit::Yuv;
  static Yuv ToYuv(const uint8_t* rgb) { return capturekit::ToYuv(rgb); }

 private:
  std::unique_ptr<VideoEncoder> encoder_;
  int frames_ = 0;
  std::string error_;  // why the module could not be loaded
};

// What a capture tool reports when writer failed on --video, written to stream at path: a
// write's failure as every output's (the system's reason), anything else with the libraries'.
cli::ArgumentProblem VideoFailure(const VideoWriter& writer, cli::OutputFiles& outputs,
                                  std::FILE* stream, const std::string& path);

}  // namespace capturekit
