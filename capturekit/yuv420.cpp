// The screen's frames as 4:2:0 planes (yuv420.h).
#include "capturekit/yuv420.h"

#include <cstring>

#include "capturekit/video_encoder.h"

namespace capturekit {

Yuv420Converter::Yuv420Converter(int width, int height, ImageScale scale)
    : width_(width),
      height_(height),
      scale_(scale),
      fileWidth_(width * scale.width),
      fileHeight_(height * scale.height) {
  const int samples = fileWidth_ / 2;
  left_.resize(samples);
  right_.resize(samples);
  for (int x = 0; x < samples; ++x) {
    left_[x] = static_cast<uint16_t>(2 * x / scale.width);
    right_[x] = static_cast<uint16_t>((2 * x + 1) / scale.width);
  }
  for (auto& row : sums_)
    for (auto& sums : row) sums.resize(samples);
}

void Yuv420Converter::SumChromaPairs(const uint8_t* row, uint16_t* cb, uint16_t* cr) const {
  for (size_t x = 0; x < left_.size(); ++x) {
    const uint8_t a = row[left_[x]], b = row[right_[x]];
    cb[x] = static_cast<uint16_t>(cb_[a] + cb_[b]);
    cr[x] = static_cast<uint16_t>(cr_[a] + cr_[b]);
  }
}

void Yuv420Converter::Convert(const uint8_t* pixels, const uint8_t* palette,
                              const Yuv420Planes& out) {
  for (int i = 0; i < kPaletteColours; ++i) {
    const Yuv colour = ToYuv(palette + 3 * i);
    luma_[i] = colour.y;
    cb_[i] = colour.cb;
    cr_[i] = colour.cr;
  }

  // Luma: a screen row widened once, then copied to every file row it covers.
  for (int y = 0; y < height_; ++y) {
    const uint8_t* source = pixels + static_cast<ptrdiff_t>(y) * width_;
    uint8_t* first = out.plane[0] + static_cast<ptrdiff_t>(y) * scale_.height * out.stride[0];
    for (int x = 0; x < width_; ++x)
      std::memset(first + x * scale_.width, luma_[source[x]], static_cast<size_t>(scale_.width));
    for (int copy = 1; copy < scale_.height; ++copy)
      std::memcpy(first + copy * out.stride[0], first, static_cast<size_t>(fileWidth_));
  }

  // Chroma: each sample covers file rows 2y and 2y + 1, which show screen rows top and bottom;
  // a chroma row over the same two screen rows as the one before is the same row, and a top
  // row that was the last chroma row's bottom has its sums already.
  const size_t samples = left_.size();
  int lastTop = -1, lastBottom = -1, topSums = 0;
  for (int y = 0; y < fileHeight_ / 2; ++y) {
    const int top = 2 * y / scale_.height, bottom = (2 * y + 1) / scale_.height;
    uint8_t* cbRow = out.plane[1] + static_cast<ptrdiff_t>(y) * out.stride[1];
    uint8_t* crRow = out.plane[2] + static_cast<ptrdiff_t>(y) * out.stride[2];
    if (top == lastTop && bottom == lastBottom) {
      std::memcpy(cbRow, cbRow - out.stride[1], samples);
      std::memcpy(crRow, crRow - out.stride[2], samples);
      continue;
    }
    if (top == lastBottom && lastBottom != lastTop) {
      topSums = 1 - topSums;
    } else if (top != lastBottom) {
      SumChromaPairs(pixels + static_cast<ptrdiff_t>(top) * width_, sums_[topSums][0].data(),
                     sums_[topSums][1].data());
    }
    int bottomSums = topSums;
    if (bottom != top) {
      bottomSums = 1 - topSums;
      SumChromaPairs(pixels + static_cast<ptrdiff_t>(bottom) * width_, sums_[bottomSums][0].data(),
                     sums_[bottomSums][1].data());
    }
    const uint16_t *cbTop = sums_[topSums][0].data(), *crTop = sums_[topSums][1].data();
    const uint16_t *cbBottom = sums_[bottomSums][0].data(), *crBottom = sums_[bottomSums][1].data();
    for (size_t x = 0; x < samples; ++x) {
      cbRow[x] = static_cast<uint8_t>((2 + cbTop[x] + cbBottom[x]) / 4);
      crRow[x] = static_cast<uint8_t>((2 + crTop[x] + crBottom[x]) / 4);
    }
    lastTop = top;
    lastBottom = bottom;
  }
}

}  // namespace capturekit
