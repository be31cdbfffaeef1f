// tunnelad-capture: runs the tunnel ad's start-up and frame loop on the headless host, with a
// virtual clock and keys from a script, and writes what the screen showed to files: the raw
// frame buffer, a PNG of the last frame, an animated GIF or a video of every pass, the last
// frame as ANSI art or a sixel picture, and a terminal recording of every pass. The same
// arguments always give the same files, so people share them and the tests compare them.
//
// Passes are counted from 1. The keys of pass P go into the keyboard buffer just before pass
// P polls it, in the order the list gives them. Files are written to hidden temporary names
// beside their targets and renamed only once every one of them is complete, so a failed run,
// or one ended by a signal, leaves no file behind (see cli/output_files.h).

#include <array>
#include <cerrno>
#include <cstdio>
#include <numeric>
#include <optional>
#include <string>

#include "capturekit/frame_files.h"
#include "capturekit/gif_files.h"
#include "capturekit/tick_clock.h"
#include "capturekit/video_files.h"
#include "cli/exit_status.h"
#include "cli/output_files.h"
#include "hostkit/screen_frame.h"
#include "tunnelad/board_file/tunnel_board_file.h"
#include "tunnelad/hosts/capture/capture_options.h"
#include "tunnelad/hosts/capture/capture_progress.h"
#include "tunnelad/hosts/capture/terminal_files.h"
#include "tunnelad/hosts/headless/headless_host.h"
#include "tunnelad/hosts/terminal_frame.h"
#include "tunnelad/tunnelad.h"
#include "vga/vga.h"

namespace tunnelad {
namespace {

static_assert(capturekit::kPaletteBytes == hostkit::kPaletteBytes);

// The screen as it stands with its palette widened to 8-bit channels, as PNG, GIF and the
// video take it.
hostkit::ScreenFrame WidenedScreen() {
  return hostkit::WidenFrame(ScreenPixels(), kScreenWidth, kScreenHeight, ScreenPalette());
}

// The screen as it stands, with palette for its colours.
capturekit::IndexedPicture Screen(const uint8_t* palette) {
  return {ScreenPixels(), palette, kScreenWidth, kScreenHeight};
}

TunnelAd gAd;

// What the streams being written hold so far, buffered bytes included; a pipe counts nothing.
uint64_t BytesSoFar(std::initializer_list<std::FILE*> streams) {
  uint64_t bytes = 0;
  for (std::FILE* stream : streams) {
    const long at = stream != nullptr ? std::ftell(stream) : -1;
    if (at > 0) bytes += static_cast<uint64_t>(at);
  }
  return bytes;
}

// A pass is three refreshes of the VGA's 70.086 Hz, so the video has 70086 frames every 3000
// seconds: 11681 / 500, exactly.
constexpr uint64_t kPassSeconds = 3 * 1000;  // that kRefreshesPerKilosecond passes take
constexpr uint64_t kRateDivisor = std::gcd(vga::kRefreshesPerKilosecond, kPassSeconds);
constexpr capturekit::FrameRate kPassRate = {
    static_cast<int>(vga::kRefreshesPerKilosecond / kRateDivisor),
    static_cast<int>(kPassSeconds / kRateDivisor)};
static_assert(kPassRate.frames == 11681 && kPassRate.seconds == 500);
constexpr capturekit::ImageScale kVideoScale = {5, 6};

int Capture(const CaptureOptions& options, const TunnelBoard& board) {
  cli::OutputFiles outputs;
  std::FILE* raw = nullptr;
  std::FILE* png = nullptr;
  std::FILE* gif = nullptr;
  std::FILE* video = nullptr;
  std::FILE* ans = nullptr;
  std::FILE* sixel = nullptr;
  std::FILE* cast = nullptr;
  // Opened before the run, so that an output that cannot be written fails at once.
  if (!outputs.OpenWanted({{"--raw", options.rawPath, raw},
                           {"--png", options.pngPath, png},
                           {"--gif", options.gifPath, gif},
                           {"--video", options.videoPath, video},
                           {"--ans", options.ansPath, ans},
                           {"--sixel", options.sixelPath, sixel},
                           {"--cast", options.castPath, cast}}))
    return cli::ReportProblem(kProgram, outputs.Failure());
  auto failed = [&outputs](std::FILE* stream) {
    return cli::ReportProblem(kProgram, outputs.Fail(stream, errno));
  };

  HeadlessHost host(options.startHundredths);
  if (options.font) UseTextFont(options.font->data());
  if (!StartTunnelAd(gAd, host, board))
    return cli::ReportProblem(kProgram, {"start-up", host.Report() ? host.Report() : "no screen"},
                              cli::kExitNoDisplay);
  const uint64_t loopStart = host.Retraces();

  // Declared after the outputs, so an abandoned GIF or video is closed while its file is
  // still open.
  capturekit::GifAnimation animation;
  if (gif != nullptr &&
      !animation.Begin(gif, kScreenWidth, kScreenHeight, WidenedScreen().palette, options.scale,
                       /*animated=*/options.passes > 1))
    return failed(gif);
  capturekit::VideoWriter movie;
  auto videoFailed = [&]() {
    return cli::ReportProblem(kProgram,
                              capturekit::VideoFailure(movie, outputs, video, options.videoPath));
  };
  if (video != nullptr &&
      !movie.Begin(video, *capturekit::VideoKindFor(options.videoPath), kScreenWidth, kScreenHeight,
                   options.scaleGiven ? options.scale : kVideoScale, kPassRate))
    return videoFailed();

  std::optional<CastRecording> recording;
  const term::Frame frame = TerminalFrame(ScreenPixels(), ScreenPalette());
  auto castMs = [&host, loopStart]() {
    return (host.Retraces() - loopStart) * 1000 / kRetracesPerSecond;
  };
  // The recording goes to its file a pass at a time, so a long run never holds it whole.
  auto recorded = [&recording, cast]() {
    const std::string events = recording->TakeText();
    return std::fwrite(events.data(), 1, events.size(), cast) == events.size();
  };
  if (cast != nullptr) {
    recording.emplace(options.castColumns, options.castRows).AddFrame(frame, 0);
    if (!recorded()) return failed(cast);
  }

  // Each frame lasts until the next pass ends, in whole hundredths of the virtual clock, so
  // the delays add up to the run's real length instead of drifting from it.
  capturekit::TickClock clock(kRetracesPerSecond);
  CaptureProgress progress(
      options.passes,
      raw != nullptr ? uint64_t{kScreenWidth} * kScreenHeight + capturekit::kPaletteBytes : 0,
      gif != nullptr);
  // The output whose frame could not be added, when one could not.
  std::FILE* failedFrame = nullptr;
  const ScriptedEnd end = host.RunScripted(gAd, options.passes, options.keys, [&](uint32_t pass) {
    if (gif != nullptr) {
      clock.AdvanceTo(host.Retraces() - loopStart);
      if (!animation.AddFrame(ScreenPixels(), WidenedScreen().palette,
                              static_cast<uint16_t>(clock.TakeHundredths()))) {
        failedFrame = gif;
        return false;
      }
    }
    if (video != nullptr && !movie.AddFrame(ScreenPixels(), WidenedScreen().palette)) {
      failedFrame = video;
      return false;
    }
    if (recording) {
      recording->AddFrame(frame, castMs());
      if (!recorded()) {
        failedFrame = cast;
        return false;
      }
    }
    if (progress.Due())
      progress.Draw(pass, BytesSoFar({gif, video}), gif != nullptr ? animation.Held() : 0);
    return true;
  });
  // Esc ends the run early: the program has ended, and the screen stays as it was.
  if (end.why == ScriptedEnd::Why::kFullBuffer)
    return cli::ReportProblem(
        kProgram, {"--keys", std::to_string(host.Keys().Size() + 1) + " keys waiting at pass " +
                                 std::to_string(end.pass) + "; the keyboard buffer holds " +
                                 std::to_string(KeyBuffer::kCapacity)});
  // Straight from the failed write, so errno still tells why.
  if (end.why == ScriptedEnd::Why::kStopped)
    return failedFrame == video ? videoFailed() : failed(failedFrame);

  const hostkit::ScreenFrame widened = WidenedScreen();
  // With no pass run (--passes 0, or Esc at pass 1) the GIF and the video still show the
  // screen.
  if (gif != nullptr && animation.Frames() == 0 &&
      !animation.AddFrame(ScreenPixels(), widened.palette, 0))
    return failed(gif);
  if (video != nullptr && movie.Frames() == 0 && !movie.AddFrame(ScreenPixels(), widened.palette))
    return videoFailed();
  if (raw != nullptr && !capturekit::WriteRawFrame(raw, Screen(ScreenPalette())))
    return failed(raw);
  if (png != nullptr && !capturekit::WritePngFrame(png, Screen(widened.palette), options.scale))
    return failed(png);
  if (gif != nullptr && !animation.Finish()) return failed(gif);
  auto write = [](std::FILE* stream, const std::string& bytes) {
    return stream == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
  };
  if (!write(ans, ans != nullptr ? AnsFile(frame, board) : std::string())) return failed(ans);
  if (!write(sixel, sixel != nullptr ? SixelFile(frame, options.scale.width, options.scale.height)
                                     : std::string()))
    return failed(sixel);
  if (video != nullptr && !movie.Finish()) return videoFailed();
  if (!outputs.Commit()) return cli::ReportProblem(kProgram, outputs.Failure());
  return cli::kExitOk;
}

}  // namespace
}  // namespace tunnelad

int main(int argc, char** argv) {
  using namespace tunnelad;
  CaptureOptions options;
  cli::ArgumentProblem problem;
  const cli::OptionParser::Result result = ParseCaptureOptions(argc, argv, options, problem);
  if (result != cli::OptionParser::Result::kRun)
    return cli::FinishParse(result, kProgram, Usage(), problem);
  // Before any output is opened, so that a bad board file leaves nothing behind.
  const TunnelBoard* board = TunnelBoardFor(options.boardPath).board;
  if (board == nullptr) return cli::kExitBadBoard;
  return Capture(options, *board);
}
