// The GIF frames' workers (gif_frame_queue.h).
#include "capturekit/gif_frame_queue.h"

#include <sched.h>

#include <algorithm>

namespace capturekit {

int AvailableCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

namespace {
// Frames in hand a worker: enough that on a busy machine, where every wake-up may wait for a
// time slice, a worker finds the next frame waiting and the writer takes many images at once.
// A frame in hand is two screens and its image, some 130 KB at 1 x 1 and under 1 MB at 5 x 6.
constexpr size_t kSlotsAWorker = 16;
// And at most this many in all, however many cores.
constexpr size_t kMostSlots = 256;
}  // namespace

GifFrameQueue::GifFrameQueue(int threads, int width, int height, ImageScale scale,
                             const std::vector<uint32_t>& colours)
    : colours_(colours),
      pixelCount_(static_cast<size_t>(width) * static_cast<size_t>(height)),
      slots_(threads > 1 ? std::min(kSlotsAWorker * static_cast<size_t>(threads), kMostSlots) : 1),
      inline_(width, height, scale),
      width_(width),
      height_(height),
      scale_(scale) {
  for (int i = 0; i < threads && threads > 1; ++i) workers_.emplace_back([this] { Work(); });
}

GifFrameQueue::~GifFrameQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void GifFrameQueue::Add(const uint8_t* pixels, const uint32_t* rgbOf, uint16_t delayHundredths) {
  Slot& slot = slots_[added_ % slots_.size()];
  if (added_ > 0) {
    const Slot& before = slots_[(added_ - 1) % slots_.size()];
    // With one slot the frame before is this slot's own.
    slot.previousPixels.assign(before.pixels.begin(), before.pixels.end());
    std::copy(before.rgbOf, before.rgbOf + kPaletteColours, slot.previousRgbOf);
  }
  slot.pixels.assign(pixels, pixels + pixelCount_);
  std::copy(rgbOf, rgbOf + kPaletteColours, slot.rgbOf);
  slot.delay = delayHundredths;
  slot.first = added_ == 0;
  if (workers_.empty()) {
    Code(slot, inline_);
    slot.done = true;
    ++added_;
    return;
  }
  {
    // The workers read added_ under the lock; only this thread writes it.
    std::lock_guard lock(mutex_);
    slot.done = false;
    ++added_;
  }
  work_.notify_one();
}

const std::vector<uint8_t>* GifFrameQueue::Oldest(bool wait) {
  if (taken_ == added_) return nullptr;
  Slot& slot = slots_[taken_ % slots_.size()];
  if (!workers_.empty()) {
    std::unique_lock lock(mutex_);
    if (!wait && !slot.done) return nullptr;
    done_.wait(lock, [&slot] { return slot.done; });
  }
  return &slot.image;
}

void GifFrameQueue::Take() { ++taken_; }

void GifFrameQueue::Code(Slot& slot, GifFrameCoder& coder) {
  const GifFrameInput input{slot.pixels.data(), slot.rgbOf,
                            slot.first ? nullptr : slot.previousPixels.data(),
                            slot.first ? nullptr : slot.previousRgbOf, slot.delay};
  slot.image.clear();
  coder.Code(input, colours_, slot.image);
}

void GifFrameQueue::Work() {
  GifFrameCoder coder(width_, height_, scale_);
  for (;;) {
    Slot* slot = nullptr;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [this] { return stopping_ || next_ < added_; });
      if (next_ == added_) return;
      slot = &slots_[next_++ % slots_.size()];
    }
    Code(*slot, coder);
    {
      std::lock_guard lock(mutex_);
      slot->done = true;
    }
    done_.notify_all();
  }
}

}  // namespace capturekit
