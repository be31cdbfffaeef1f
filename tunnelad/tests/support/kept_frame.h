// A test hook of the terminal host: with TUNNELAD_DOOR_FRAME=FILE set, the last frame that
// has left the line whole is kept in FILE, its 64,000 palette indices and then its 768 DAC
// values, so that a test can hold what a real terminal shows against the very frame it was
// sent. The host hands over each frame it queues; once neither its own queue nor the
// descriptor's output queue holds a byte, it asks for the file to be written. FILE is written
// beside itself and renamed, so a reader never sees half a frame. Unset, the host only tests
// On() and copies nothing.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tunnelad/display.h"

namespace tunnelad {

class KeptFrame {
 public:
  KeptFrame() {
    if (const char* path = std::getenv("TUNNELAD_DOOR_FRAME"); path != nullptr && *path)
      path_ = path;
  }

  bool On() const { return !path_.empty(); }
  // A frame is queued for the line.
  void Queued(const uint8_t* pixels, const uint8_t* palette, uint64_t refresh) {
    if (!On()) return;
    held_.assign(reinterpret_cast<const char*>(pixels), kScreenPixels);
    held_.append(reinterpret_cast<const char*>(palette), kPaletteBytes);
    refresh_ = refresh;
    waiting_ = true;
  }
  // A frame queued and not yet kept: the host is to say when the line is empty.
  bool Waiting() const { return waiting_; }
  // The screen was cleared: the frame on its way is not what the terminal will show.
  void Forget() { waiting_ = false; }
  // The line is empty: the frame queued last is kept. Returns its refresh.
  uint64_t Keep() {
    waiting_ = false;
    const std::string temporary = path_ + ".part";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return refresh_;
    const bool whole = write(fd, held_.data(), held_.size()) == static_cast<ssize_t>(held_.size());
    if (close(fd) == 0 && whole) std::rename(temporary.c_str(), path_.c_str());
    return refresh_;
  }

 private:
  static constexpr size_t kPaletteBytes = size_t{kPaletteEntries} * 3;
  std::string path_;
  std::string held_;
  uint64_t refresh_ = 0;
  bool waiting_ = false;
};

}  // namespace tunnelad
