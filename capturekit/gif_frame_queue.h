// The GIF writer's frames coded on every core (gif_frame_coder.h): the writer hands over each
// frame with the one before it, workers code them in any order, and the writer takes the
// images back in the order given, so that the file is the one a single coder writes. At most
// sixteen frames a worker are in hand at once, which bounds the memory whatever the length.
// With one thread the frames are coded as they come, in the caller's thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "capturekit/gif_frame_coder.h"

namespace capturekit {

// The cores this process may run on (as taskset or a container leaves it), at least 1.
int AvailableCores();

class GifFrameQueue {
 public:
  // Frames of width x height screen pixels at scale; colours is the file's table, fixed from
  // the first Add on and read by the workers.
  GifFrameQueue(int threads, int width, int height, ImageScale scale,
                const std::vector<uint32_t>& colours);
  GifFrameQueue(const GifFrameQueue&) = delete;
  GifFrameQueue& operator=(const GifFrameQueue&) = delete;
  ~GifFrameQueue();

  // Whether Add must wait for the oldest image to be taken first.
  bool Full() const { return added_ - taken_ == slots_.size(); }
  // The frame after the last one added (the file's first when none was).
  void Add(const uint8_t* pixels, const uint32_t* rgbOf, uint16_t delayHundredths);
  // The oldest image not yet taken: null when none is in hand, or when it is still being
  // coded and wait is false. Take drops it.
  const std::vector<uint8_t>* Oldest(bool wait);
  void Take();

 private:
  struct Slot {
    std::vector<uint8_t> pixels, previousPixels;
    uint32_t rgbOf[kPaletteColours], previousRgbOf[kPaletteColours];
    uint16_t delay = 0;
    bool first = false;
    std::vector<uint8_t> image;
    bool done = false;  // under mutex_
  };
  void Code(Slot& slot, GifFrameCoder& coder);
  void Work();

  const std::vector<uint32_t>& colours_;
  size_t pixelCount_;
  std::vector<Slot> slots_;  // a ring: frame n in slots_[n % size]
  size_t added_ = 0, taken_ = 0;
  GifFrameCoder inline_;     // the caller's own, with no workers
  std::mutex mutex_;
  std::condition_variable work_, done_;
  size_t next_ = 0;          // the next frame for a worker, under mutex_
  bool stopping_ = false;    // under mutex_
  std::vector<std::thread> workers_;
  int width_, height_;
  ImageScale scale_;
};

}  // namespace capturekit
