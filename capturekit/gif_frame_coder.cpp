// The GIF writer's frames (gif_frame_coder.h): the rectangle that changed, its table and
// transparent index, and its pixels at the file's scale for the LZW coder.
#include "capturekit/gif_frame_coder.h"

#include <algorithm>
#include <cstring>

#include "capturekit/gif_blocks.h"
#include "capturekit/lzw_coder.h"

namespace capturekit {
namespace {

// Each palette entry's index in table, -1 where table lacks its colour.
void MapPalette(const uint32_t* rgbOf, const std::vector<uint32_t>& table, int* fileIndex) {
  for (int i = 0; i < kPaletteColours; ++i) {
    const auto found = std::find(table.begin(), table.end(), rgbOf[i]);
    fileIndex[i] = found == table.end() ? -1 : static_cast<int>(found - table.begin());
  }
}

}  // namespace

void GifFrameCoder::Code(const GifFrameInput& frame, const std::vector<uint32_t>& colours,
                         std::vector<uint8_t>& out) {
  const bool first = frame.previousPixels == nullptr;
  const Rectangle rect = MarkChanged(frame);
  FrameCoding coding;
  ChooseTable(frame, colours, rect, coding);
  ChooseTransparent(frame.pixels, rect, first, coding);
  ScaleRectangle(frame.pixels, rect, coding);

  const int rectWidth = (rect.right - rect.left) * scale_.width;
  const GifImageHead head{rect.left * scale_.width,
                          rect.top * scale_.height,
                          rectWidth,
                          (rect.bottom - rect.top) * scale_.height,
                          frame.delayHundredths,
                          coding.transparent,
                          coding.ownTable ? &coding.table : nullptr,
                          coding.highest + 1};
  AppendGifImageHead(head, out);
  const LzwSymbols symbols{indices_.data(), keepable_.data(), indices_.size(), coding.transparent,
                           static_cast<size_t>(rectWidth) * static_cast<size_t>(scale_.height)};
  AppendLzwImage(coding.minCodeSize, symbols, lzwTable_, out);
}

template <typename Visit>
void GifFrameCoder::EachPixel(const Rectangle& rect, Visit&& visit) const {
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) visit(static_cast<size_t>(y * width_ + x));
}

// Which pixels changed colour, and the rectangle around them; all of the first frame.
GifFrameCoder::Rectangle GifFrameCoder::MarkChanged(const GifFrameInput& frame) {
  const size_t pixelCount = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  changed_.resize(pixelCount);
  uint8_t* changed = changed_.data();
  if (frame.previousPixels == nullptr) {
    std::fill(changed, changed + pixelCount, 1);
    return {0, 0, width_, height_};
  }
  const uint8_t *pixels = frame.pixels, *before = frame.previousPixels;
  const uint32_t *rgbOf = frame.rgbOf, *rgbBefore = frame.previousRgbOf;
  for (size_t at = 0; at < pixelCount; ++at)
    changed[at] = rgbOf[pixels[at]] != rgbBefore[before[at]];
  Rectangle rect{width_, height_, 0, 0};
  for (int y = 0; y < height_; ++y) {
    const uint8_t* row = changed + static_cast<size_t>(y) * static_cast<size_t>(width_);
    int x = 0;
    while (x < width_ && row[x] == 0) ++x;
    if (x == width_) continue;
    int end = width_;
    while (row[end - 1] == 0) --end;
    rect.left = std::min(rect.left, x), rect.right = std::max(rect.right, end);
    rect.top = std::min(rect.top, y), rect.bottom = std::max(rect.bottom, y + 1);
  }
  // A frame like the one before still needs an image: one unchanged pixel.
  if (rect.right == 0) rect = {0, 0, 1, 1};
  return rect;
}

// The file's table when it has every colour drawn, else one of the frame's own.
void GifFrameCoder::ChooseTable(const GifFrameInput& frame, const std::vector<uint32_t>& colours,
                                const Rectangle& rect, FrameCoding& coding) const {
  const uint8_t* pixels = frame.pixels;
  const uint32_t* rgbOf = frame.rgbOf;
  const uint8_t* changed = changed_.data();
  MapPalette(rgbOf, colours, coding.fileIndex);
  bool missing = false;
  EachPixel(rect, [&](size_t at) { missing |= coding.fileIndex[pixels[at]] < 0 && changed[at]; });
  if (!missing) return;
  // Every colour of the rectangle, the changed pixels' most used first: with one palette a
  // frame has at most 256, so the table holds them all, and an unchanged pixel can still be
  // sent as its colour should no index be free for transparency.
  size_t uses[kPaletteColours] = {};
  bool present[kPaletteColours] = {};
  EachPixel(rect, [&](size_t at) {
    uses[pixels[at]] += changed[at];
    present[pixels[at]] = true;
  });
  std::vector<int> order;
  for (int i = 0; i < kPaletteColours; ++i)
    if (present[i]) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&uses](int a, int b) { return uses[a] > uses[b]; });
  std::vector<uint32_t>& local = coding.table;
  for (int i : order)
    if (std::find(local.begin(), local.end(), rgbOf[i]) == local.end()) local.push_back(rgbOf[i]);
  coding.ownTable = true;
  MapPalette(rgbOf, local, coding.fileIndex);
}

// The transparent index is the lowest one no changed pixel needs, so that the codes stay as
// short as the frame's colours allow.
void GifFrameCoder::ChooseTransparent(const uint8_t* pixels, const Rectangle& rect, bool first,
                                     FrameCoding& coding) const {
  const uint8_t* changed = changed_.data();
  bool used[kPaletteColours] = {};
  int highest = 0;
  EachPixel(rect, [&](size_t at) {
    if (!changed[at]) return;
    const int index = coding.fileIndex[pixels[at]];
    used[index] = true;
    highest = std::max(highest, index);
  });
  int transparent = -1;
  for (int i = 0; i < kPaletteColours && !first && transparent < 0; ++i)
    if (!used[i]) transparent = i;
  coding.transparent = transparent;
  coding.highest = std::max(highest, transparent);
  while ((1 << coding.minCodeSize) <= coding.highest) ++coding.minCodeSize;
}

// The rectangle at the file's scale. An unchanged pixel may go as its colour or as the
// transparent index, marked keepable; as the transparent index alone when its colour's index
// is past the frame's codes.
void GifFrameCoder::ScaleRectangle(const uint8_t* pixels, const Rectangle& rect,
                                  const FrameCoding& coding) {
  const int rectWidth = (rect.right - rect.left) * scale_.width;
  const int rectHeight = (rect.bottom - rect.top) * scale_.height;
  const size_t rectPixels = static_cast<size_t>(rectWidth) * static_cast<size_t>(rectHeight);
  indices_.resize(rectPixels);
  keepable_.resize(rectPixels);
  for (int y = rect.top; y < rect.bottom; ++y) {
    const size_t rowStart = static_cast<size_t>((y - rect.top) * scale_.height) * rectWidth;
    uint8_t* row = indices_.data() + rowStart;
    uint8_t* keepRow = keepable_.data() + rowStart;
    for (int x = rect.left; x < rect.right; ++x) {
      const size_t at = static_cast<size_t>(y * width_ + x);
      int index = coding.fileIndex[pixels[at]];
      bool keepable = false;
      if (!changed_[at]) {
        keepable = index >= 0 && index < (1 << coding.minCodeSize);
        if (!keepable) index = coding.transparent;
      }
      const size_t offset = static_cast<size_t>((x - rect.left) * scale_.width);
      for (int i = 0; i < scale_.width; ++i) {
        row[offset + i] = static_cast<uint8_t>(index);
        keepRow[offset + i] = keepable;
      }
    }
    for (int repeat = 1; repeat < scale_.height; ++repeat) {
      std::memcpy(row + repeat * rectWidth, row, static_cast<size_t>(rectWidth));
      std::memcpy(keepRow + repeat * rectWidth, keepRow, static_cast<size_t>(rectWidth));
    }
  }
}

}  // namespace capturekit
