#include "bannerad/hosts/capture/capture_video.h"

#include "bannerad/hosts/capture/text_pictures.h"
#include "bannerad/render/text_render.h"
#include "vga/vga.h"

namespace bannerad {

namespace {

// A frame every second refresh of the text mode: kFrames in kPerSeconds seconds.
constexpr uint64_t kFrames = vga::kRefreshesPerKilosecond / 2, kPerSeconds = 1000;
static_assert(vga::kRefreshesPerKilosecond % 2 == 0, "a whole number of frames a kilosecond");
constexpr capturekit::FrameRate kRate = {static_cast<int>(kFrames), static_cast<int>(kPerSeconds)};
constexpr uint64_t kFramesABlinkPhase = vga::kBlinkRefreshes / 2;

}  // namespace

bool BannerVideo::Begin(std::FILE* out, capturekit::VideoKind kind, int columns, int rows,
                        capturekit::ImageScale scale) {
  columns_ = columns;
  rows_ = rows;
  cells_.assign(static_cast<size_t>(2 * columns * rows), 0);
  pixels_.assign(static_cast<size_t>(TextPixelsWide(columns) * TextPixelsHigh(rows)), 0);
  return writer_.Begin(out, kind, TextPixelsWide(columns), TextPixelsHigh(rows), scale, kRate);
}

bool BannerVideo::SendFrame() {
  const bool blinkShown = next_ / kFramesABlinkPhase % 2 == 0;
  RenderTextScreen(cells_.data(), columns_, rows_, blinkShown, pixels_.data());
  if (!writer_.AddFrame(pixels_.data(), TextPalette())) return false;
  ++next_;
  shownSent_ = true;
  return true;
}

bool BannerVideo::SendUntil(uint64_t limitMs, bool through) {
  // Frame k is at k / 35.043 s, compared in whole numbers: k * 1000 * 1000 against ms * 35043.
  for (;;) {
    const uint64_t frameAt = next_ * kPerSeconds * 1000, limit = limitMs * kFrames;
    if (through ? frameAt > limit : frameAt >= limit) return true;
    if (!SendFrame()) return false;
  }
}

bool BannerVideo::Show(uint64_t nowMs, const uint8_t* cells) {
  if (!SendUntil(nowMs, false)) return false;
  cells_.assign(cells, cells + cells_.size());
  shownSent_ = false;
  return true;
}

bool BannerVideo::Finish(uint64_t endMs) {
  return SendUntil(endMs, true) && (shownSent_ || SendFrame()) && writer_.Finish();
}

}  // namespace bannerad
