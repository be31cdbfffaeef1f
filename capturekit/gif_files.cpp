// The GIF writer (gif_files.h): the file's colour table chosen from the held frames, then
// each frame handed to the frame coders (gif_frame_queue.h) and their images written in order.
#include "capturekit/gif_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "capturekit/gif_blocks.h"

namespace capturekit {
namespace {

uint32_t PackedRgb(const uint8_t* colour) {
  return uint32_t{colour[0]} << 16 | uint32_t{colour[1]} << 8 | colour[2];
}

}  // namespace

GifAnimation::~GifAnimation() = default;

bool GifAnimation::Write(const void* data, size_t size) {
  if (writeError_ != 0) return false;
  if (std::fwrite(data, 1, size, out_) == size) return true;
  writeError_ = errno != 0 ? errno : EIO;
  return false;
}

bool GifAnimation::Begin(std::FILE* out, int width, int height, const uint8_t* palette,
                         ImageScale scale, bool animated) {
  out_ = out;
  width_ = width;
  height_ = height;
  scale_ = scale;
  animated_ = animated;
  for (int i = 0; i < kPaletteColours; ++i) beginRgb_[i] = PackedRgb(palette + 3 * i);
  pixelCount_ = static_cast<size_t>(width) * static_cast<size_t>(height);
  return true;
}

bool GifAnimation::AddFrame(const uint8_t* pixels, const uint8_t* palette,
                            uint16_t delayHundredths) {
  HeldFrame frame;
  for (int i = 0; i < kPaletteColours; ++i) frame.rgbOf[i] = PackedRgb(palette + 3 * i);
  frame.delay = delayHundredths;
  ++frames_;
  if (headerWritten_) {
    if (WriteFrame(pixels, frame.rgbOf, delayHundredths)) return true;
    errno = writeError_;
    return false;
  }
  frame.pixels.assign(pixels, pixels + pixelCount_);
  held_.push_back(std::move(frame));
  if (held_.size() * pixelCount_ < kHeldPixels) return true;
  if (WriteHeld(false)) return true;
  errno = writeError_;
  return false;
}

bool GifAnimation::Finish() {
  static constexpr uint8_t kTrailer = 0x3B;
  if (!WriteHeld(true) || !WriteCoded(true) || !Write(&kTrailer, 1)) {
    errno = writeError_;
    return false;
  }
  if (std::fflush(out_) != 0 || std::ferror(out_) != 0) return false;
  return true;
}

// The table lists the colours by the number of held frames that change pixels to them, so
// that a colour most frames draw has a low index and a frame's highest index, which sets its
// code size, stays low; the rest of Begin's palette follows for the frames still to come, if
// any.
void GifAnimation::ChooseColours(bool allHeld) {
  struct Use {
    uint32_t rgb;
    size_t frames = 0;
    size_t pixels = 0;
  };
  std::vector<Use> uses;
  auto useOf = [&uses](uint32_t rgb) -> Use& {
    for (Use& use : uses)
      if (use.rgb == rgb) return use;
    return uses.emplace_back(Use{rgb});
  };
  std::vector<uint32_t> before(pixelCount_, 0);
  for (size_t f = 0; f < held_.size(); ++f) {
    const HeldFrame& frame = held_[f];
    size_t changed[kPaletteColours] = {};
    for (size_t i = 0; i < before.size(); ++i) {
      const uint32_t rgb = frame.rgbOf[frame.pixels[i]];
      if (f == 0 || rgb != before[i]) ++changed[frame.pixels[i]];
      before[i] = rgb;
    }
    std::vector<uint32_t> drawn;
    for (int index = 0; index < kPaletteColours; ++index) {
      if (changed[index] == 0) continue;
      Use& use = useOf(frame.rgbOf[index]);
      use.pixels += changed[index];
      if (std::find(drawn.begin(), drawn.end(), use.rgb) == drawn.end()) {
        drawn.push_back(use.rgb);
        ++use.frames;
      }
    }
  }
  std::stable_sort(uses.begin(), uses.end(), [](const Use& a, const Use& b) {
    return a.frames != b.frames ? a.frames > b.frames : a.pixels > b.pixels;
  });
  colours_.clear();
  for (const Use& use : uses)
    if (colours_.size() < kPaletteColours) colours_.push_back(use.rgb);
  // With every frame held, the colours they use are all the table needs.
  for (int i = 0; i < kPaletteColours && !allHeld; ++i) {
    if (colours_.size() < kPaletteColours &&
        std::find(colours_.begin(), colours_.end(), beginRgb_[i]) == colours_.end())
      colours_.push_back(beginRgb_[i]);
  }
}

bool GifAnimation::WriteHeld(bool allHeld) {
  if (headerWritten_) return true;
  ChooseColours(allHeld);
  std::vector<uint8_t> header;
  AppendGifHead(width_ * scale_.width, height_ * scale_.height, colours_, animated_, header);
  headerWritten_ = true;
  queue_ = std::make_unique<GifFrameQueue>(threads_, width_, height_, scale_, colours_);
  if (!Write(header.data(), header.size())) return false;
  for (const HeldFrame& frame : held_)
    if (!WriteFrame(frame.pixels.data(), frame.rgbOf, frame.delay)) return false;
  held_.clear();
  held_.shrink_to_fit();
  return true;
}

bool GifAnimation::WriteFrame(const uint8_t* pixels, const uint32_t* rgbOf,
                              uint16_t delayHundredths) {
  // With the queue full the oldest image is written first, whenever it is done.
  if (queue_->Full()) {
    const std::vector<uint8_t>* image = queue_->Oldest(true);
    if (!Write(image->data(), image->size())) return false;
    queue_->Take();
  }
  queue_->Add(pixels, rgbOf, delayHundredths);
  return WriteCoded(false);
}

bool GifAnimation::WriteCoded(bool wait) {
  while (const std::vector<uint8_t>* image = queue_->Oldest(wait)) {
    if (!Write(image->data(), image->size())) return false;
    queue_->Take();
  }
  return true;
}




}  // namespace capturekit
