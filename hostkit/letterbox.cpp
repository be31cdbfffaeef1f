#include "hostkit/letterbox.h"

#include <cstring>

namespace hostkit {

namespace {

uint32_t PackChannel(const Channel& channel, uint8_t value) {
  if (channel.length <= 0) return 0;
  if (channel.length >= 8)
    return static_cast<uint32_t>(value) << (channel.length - 8) << channel.offset;
  return static_cast<uint32_t>(value >> (8 - channel.length)) << channel.offset;
}

}  // namespace

uint32_t PackPixel(const PixelLayout& layout, uint8_t red, uint8_t green, uint8_t blue) {
  return PackChannel(layout.red, red) | PackChannel(layout.green, green) |
         PackChannel(layout.blue, blue);
}

void Letterbox::DrawRow(const ScreenFrame& frame, const PixelMemory& target, int sourceRow,
                        uint8_t* out) const {
  const uint8_t* row = frame.pixels + sourceRow * frame.width;
  const int bytes = target.layout.bytesPerPixel;
  out += fit_.x * bytes;
  for (int x = 0; x < fit_.width; ++x, out += bytes) {
    const uint32_t value = colours_[row[sourceColumn_[x]]];
    for (int b = 0; b < bytes; ++b) out[b] = static_cast<uint8_t>(value >> (8 * b));
  }
}

void Letterbox::Paint(const ScreenFrame& frame, const PixelMemory& target) {
  const size_t framePixels = static_cast<size_t>(frame.width) * frame.height;
  const bool sized = !shown_ || target.width != targetWidth_ || target.height != targetHeight_ ||
                     shownPixels_.size() != framePixels;
  if (sized) {
    targetWidth_ = target.width;
    targetHeight_ = target.height;
    fit_ = FitPicture(target.width, target.height);
    sourceColumn_.resize(fit_.width);
    for (int x = 0; x < fit_.width; ++x) sourceColumn_[x] = SourcePixel(x, fit_.width, frame.width);
    shownPixels_.assign(frame.pixels, frame.pixels + framePixels);
    // Black is 0 in every layout: the bars are cleared once, the picture drawn over them.
    for (int y = 0; y < target.height; ++y)
      std::memset(target.pixels + y * target.pitch, 0,
                  size_t(target.width) * target.layout.bytesPerPixel);
  }
  const bool whole = sized || std::memcmp(frame.palette, shownPalette_, kPaletteBytes) != 0;
  if (whole) {
    std::memcpy(shownPalette_, frame.palette, kPaletteBytes);
    for (int i = 0; i < kPaletteColours; ++i)
      colours_[i] = PackPixel(target.layout, frame.palette[3 * i], frame.palette[3 * i + 1],
                              frame.palette[3 * i + 2]);
  }
  shown_ = true;
  const size_t rowBytes = size_t(fit_.width) * target.layout.bytesPerPixel;
  for (int sy = 0; sy < frame.height; ++sy) {
    const uint8_t* row = frame.pixels + sy * frame.width;
    uint8_t* shownRow = shownPixels_.data() + sy * frame.width;
    if (!whole && std::memcmp(row, shownRow, frame.width) == 0) continue;
    std::memcpy(shownRow, row, frame.width);
    const int top = fit_.y + ScaledStart(sy, fit_.height, frame.height);
    const int bottom = fit_.y + ScaledStart(sy + 1, fit_.height, frame.height);
    if (top >= bottom) continue;
    uint8_t* first = target.pixels + top * target.pitch;
    DrawRow(frame, target, sy, first);
    // The rows below that show the same source row are copies of the first.
    for (int y = top + 1; y < bottom; ++y)
      std::memcpy(target.pixels + y * target.pitch + fit_.x * target.layout.bytesPerPixel,
                  first + fit_.x * target.layout.bytesPerPixel, rowBytes);
  }
}

}  // namespace hostkit
