// The window's pixels on X11 without SDL's window surface: SDL's waits for the X server to
// finish every update (a round trip at each present) and sends a bounding rectangle. Here the
// picture lives in the program's own memory, each changed rectangle goes to the server as
// its own image request, and the requests are only flushed: the server copies them in order,
// and the memory is never shared with it, so nothing has to be waited for.
#pragma once

#include <SDL_rect.h>
#include <SDL_video.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

#include "tunnelad/hosts/window/window_present.h"

namespace tunnelad {

class X11Presenter {
 public:
  X11Presenter() = default;
  X11Presenter(const X11Presenter&) = delete;
  X11Presenter& operator=(const X11Presenter&) = delete;
  ~X11Presenter() { Close(); }

  // Takes over presenting to window; false when it is no X11 window, or one of a visual
  // other than true colour at 32 bits a pixel, which SDL's surface then serves.
  bool Open(SDL_Window* window);
  void Close();
  bool IsOpen() const { return display_ != nullptr; }

  // The display connection's descriptor, to wait on for its events.
  int Descriptor() const { return ConnectionNumber(display_); }
  // Whether Xlib has read events that nobody has taken yet.
  bool EventsQueued() const { return XEventsQueued(display_, QueuedAlready) > 0; }

  // Sizes the picture's memory to the window's width x height; true when the size is new
  // and the memory black.
  bool Resize(int width, int height);
  // The picture's memory, cleared to black first when clear is set.
  Canvas Memory(bool clear);
  uint32_t Map(uint8_t red, uint8_t green, uint8_t blue) const;
  // Sends the count rectangles of the memory to the window, or all of it when count is
  // negative.
  void Send(const SDL_Rect* rects, int count);

 private:
  ::Display* display_ = nullptr;
  ::Window window_ = 0;
  GC gc_ = nullptr;
  XImage* image_ = nullptr;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  int shift_[3] = {};  // of red, green and blue in a pixel value
  std::vector<uint32_t> memory_;
};

}  // namespace tunnelad
