#include "bannerad/hosts/capture/text_pictures.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "bannerad/render/text_render.h"
#include "capturekit/frame_files.h"
#include "vga/vga.h"

namespace bannerad {

namespace {

// The longest a GIF frame can show, in hundredths (its delay field is 16 bits).
constexpr uint64_t kLongestGifFrame = 0xFFFF;

bool BlinkShownAt(uint64_t dots) { return (dots / kDotsPerBlinkPhase) % 2 == 0; }

bool AnyCellBlinks(const uint8_t* cells, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (cells[2 * i + 1] & vga::kBlinkBit) return true;
  return false;
}

struct Palette {
  uint8_t rgb[capturekit::kPaletteBytes] = {};
  Palette() {
    for (int colour = 0; colour < vga::kTextColourCount; ++colour)
      std::memcpy(rgb + 3 * colour, vga::kTextColours[colour], 3);
  }
};

std::vector<uint8_t> PictureOf(int width, int height) {
  return std::vector<uint8_t>(static_cast<size_t>(TextPixelsWide(width)) *
                              static_cast<size_t>(TextPixelsHigh(height)));
}

}  // namespace

uint64_t PicturePixels(int columns, int rows, capturekit::ImageScale scale) {
  return static_cast<uint64_t>(TextPixelsWide(columns)) * static_cast<uint64_t>(scale.width) *
         static_cast<uint64_t>(TextPixelsHigh(rows)) * static_cast<uint64_t>(scale.height);
}

const uint8_t* TextPalette() {
  static const Palette palette;
  return palette.rgb;
}

bool WriteTextPng(std::FILE* out, const term::TextScreen& screen, capturekit::ImageScale scale) {
  std::vector<uint8_t> pixels = PictureOf(screen.width, screen.height);
  RenderTextScreen(screen.cells, screen.width, screen.height, /*blinkShown=*/true, pixels.data());
  const capturekit::IndexedPicture picture{
      pixels.data(), TextPalette(), TextPixelsWide(screen.width), TextPixelsHigh(screen.height)};
  return capturekit::WritePngFrame(out, picture, scale);
}

TextTimeline::TextTimeline(int width, int height, Sink sink)
    : width_(width),
      height_(height),
      sink_(std::move(sink)),
      pending_(static_cast<size_t>(width) * static_cast<size_t>(height) * 2) {}

bool TextTimeline::Show(const uint8_t* cells, uint64_t nowMs) {
  const uint64_t dots = std::max(now_, nowMs * kDotsPerMillisecond);
  if (!BlinkUntil(dots)) return false;
  now_ = dots;
  return Change(cells, BlinkShownAt(dots), dots);
}

bool TextTimeline::Finish(uint64_t endMs) {
  const uint64_t dots = std::max(now_, endMs * kDotsPerMillisecond);
  if (!hasPending_) return true;
  if (!BlinkUntil(dots)) return false;
  now_ = dots;
  return Emit(dots, /*last=*/true);
}

bool TextTimeline::BlinkUntil(uint64_t dots) {
  if (!hasPending_ || !pendingBlinks_) return true;
  for (uint64_t change = (now_ / kDotsPerBlinkPhase + 1) * kDotsPerBlinkPhase; change <= dots;
       change += kDotsPerBlinkPhase) {
    if (!Emit(change, /*last=*/false)) return false;
    pendingShown_ = BlinkShownAt(change);
    pendingStart_ = change;
  }
  return true;
}

bool TextTimeline::Change(const uint8_t* cells, bool blinkShown, uint64_t dots) {
  const bool blinks = AnyCellBlinks(cells, pending_.size() / 2);
  const bool shown = blinks ? blinkShown : true;
  if (hasPending_) {
    if (shown == pendingShown_ && std::memcmp(cells, pending_.data(), pending_.size()) == 0)
      return true;
    if (dots > pendingStart_ && !Emit(dots, /*last=*/false)) return false;
  }
  std::memcpy(pending_.data(), cells, pending_.size());
  pendingShown_ = shown;
  pendingBlinks_ = blinks;
  pendingStart_ = dots;
  hasPending_ = true;
  return true;
}

bool TextTimeline::Emit(uint64_t dots, bool last) {
  clock_.AdvanceTo(dots);
  uint64_t hundredths = clock_.TakeHundredths();
  do {
    const uint64_t part = std::min(hundredths, kLongestGifFrame);
    hundredths -= part;
    if (!sink_(pending_.data(), pendingShown_, static_cast<uint16_t>(part),
               last && hundredths == 0))
      return false;
  } while (hundredths > 0);
  return true;
}

TextGif::TextGif(std::FILE* out, int width, int height, capturekit::ImageScale scale)
    : out_(out), width_(width), height_(height), scale_(scale), pixels_(PictureOf(width, height)) {}

bool TextGif::AddPicture(const uint8_t* cells, bool blinkShown, uint16_t hundredths, bool last) {
  RenderTextScreen(cells, width_, height_, blinkShown, pixels_.data());
  if (!begun_) {
    begun_ = true;
    if (!animation_.Begin(out_, TextPixelsWide(width_), TextPixelsHigh(height_), TextPalette(),
                          scale_, /*animated=*/!last))
      return false;
  }
  return animation_.AddFrame(pixels_.data(), TextPalette(), hundredths);
}

bool TextGif::Finish() {
  if (!begun_) {
    errno = EINVAL;  // a GIF needs a picture
    return false;
  }
  return animation_.Finish();
}

}  // namespace bannerad
