// The GIF writer (gif_files.h): the file's colour table chosen from the held frames, then
// each frame as the rectangle that changed, its table and transparent index, coded by the LZW
// coder (lzw_coder.h).
#include "capturekit/gif_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "capturekit/gif_blocks.h"
#include "capturekit/lzw_coder.h"

namespace capturekit {
namespace {

uint32_t PackedRgb(const uint8_t* colour) {
  return uint32_t{colour[0]} << 16 | uint32_t{colour[1]} << 8 | colour[2];
}

// Each palette entry's index in table, -1 where table lacks its colour.
void MapPalette(const uint32_t* rgbOf, const std::vector<uint32_t>& table, int* fileIndex) {
  for (int i = 0; i < kPaletteColours; ++i) {
    const auto found = std::find(table.begin(), table.end(), rgbOf[i]);
    fileIndex[i] = found == table.end() ? -1 : static_cast<int>(found - table.begin());
  }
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
  shown_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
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
  frame.pixels.assign(pixels, pixels + shown_.size());
  held_.push_back(std::move(frame));
  if (held_.size() * shown_.size() < kHeldPixels) return true;
  if (WriteHeld(false)) return true;
  errno = writeError_;
  return false;
}

bool GifAnimation::Finish() {
  static constexpr uint8_t kTrailer = 0x3B;
  if (!WriteHeld(true) || !Write(&kTrailer, 1)) {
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
  std::vector<uint32_t> before(shown_.size(), 0);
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
  if (!Write(header.data(), header.size())) return false;
  for (const HeldFrame& frame : held_)
    if (!WriteFrame(frame.pixels.data(), frame.rgbOf, frame.delay)) return false;
  held_.clear();
  held_.shrink_to_fit();
  return true;
}

template <typename Visit>
void GifAnimation::EachPixel(const Rectangle& rect, Visit&& visit) const {
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) visit(static_cast<size_t>(y * width_ + x));
}

bool GifAnimation::WriteFrame(const uint8_t* pixels, const uint32_t* rgbOf,
                              uint16_t delayHundredths) {
  const bool first = written_ == 0;
  const Rectangle rect = MarkChanged(pixels, rgbOf, first);
  FrameCoding coding;
  ChooseTable(pixels, rgbOf, rect, coding);
  ChooseTransparent(pixels, rect, first, coding);
  ScaleRectangle(pixels, rect, coding);
  // From here on the file shows this frame.
  for (size_t i = 0; i < shown_.size(); ++i) shown_[i] = rgbOf[pixels[i]];

  const int rectWidth = (rect.right - rect.left) * scale_.width;
  const GifImageHead head{rect.left * scale_.width,
                          rect.top * scale_.height,
                          rectWidth,
                          (rect.bottom - rect.top) * scale_.height,
                          delayHundredths,
                          coding.transparent,
                          coding.ownTable ? &coding.table : nullptr,
                          coding.highest + 1};
  std::vector<uint8_t> image;
  AppendGifImageHead(head, image);
  const LzwSymbols symbols{indices_.data(), keepable_.data(), indices_.size(), coding.transparent,
                           static_cast<size_t>(rectWidth) * static_cast<size_t>(scale_.height)};
  AppendLzwImage(coding.minCodeSize, symbols, lzwTable_, image);
  ++written_;
  return Write(image.data(), image.size());
}

// Which pixels changed colour, and the rectangle around them; all of the first frame.
GifAnimation::Rectangle GifAnimation::MarkChanged(const uint8_t* pixels, const uint32_t* rgbOf,
                                                  bool first) {
  changed_.resize(shown_.size());
  uint8_t* changed = changed_.data();
  const uint32_t* shown = shown_.data();
  for (size_t at = 0; at < shown_.size(); ++at)
    changed[at] = first || rgbOf[pixels[at]] != shown[at];
  if (first) return {0, 0, width_, height_};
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
void GifAnimation::ChooseTable(const uint8_t* pixels, const uint32_t* rgbOf, const Rectangle& rect,
                               FrameCoding& coding) const {
  const uint8_t* changed = changed_.data();
  MapPalette(rgbOf, colours_, coding.fileIndex);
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
void GifAnimation::ChooseTransparent(const uint8_t* pixels, const Rectangle& rect, bool first,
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
void GifAnimation::ScaleRectangle(const uint8_t* pixels, const Rectangle& rect,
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
