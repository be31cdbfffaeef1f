// The window's pixels on X11 without SDL's window surface: SDL's waits for the X server to
// finish every update (a round trip at each present) and sends one bounding rectangle. Here
// the window's pixels are kept nowhere but in the server: each changed rectangle is written
// from the screen straight into its own image request (WindowPicture::Draw), on a connection
// of the program's own, all of a present in one write. Xlib
// and XCB would look for input and poll before every write; on this connection nothing is
// asked, so nothing comes back but the errors of a window gone, read when it is readable.
#pragma once

#include <SDL_rect.h>
#include <SDL_video.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "tunnelad/hosts/sdl2_x11/window_present.h"

namespace tunnelad {

class X11Presenter {
 public:
  X11Presenter() = default;
  X11Presenter(const X11Presenter&) = delete;
  X11Presenter& operator=(const X11Presenter&) = delete;
  ~X11Presenter() { Close(); }

  // Takes over presenting to window; false when it is no X11 window, or its pixels are other
  // than 8 bits a channel in 32 bits, which SDL's surface then serves.
  bool Open(SDL_Window* window);
  void Close();
  bool IsOpen() const { return connection_ != nullptr; }

  // The descriptors to wait on: SDL's display connection, for its events, and this one's,
  // -1 once it has ended.
  int DisplayDescriptor() const { return displayFd_; }
  int Descriptor() const { return fd_; }
  // Whether Xlib has read events of SDL's connection that nobody has taken yet.
  bool EventsQueued() const;
  // Reads what the server has sent on this connection: true when it says the window is gone.
  bool TakeErrors();

  // Takes the window's width x height; true when the size is new.
  bool Resize(int width, int height);
  // A canvas of the window's size without pixels, for WindowPicture::Paint to find changes in.
  Canvas Size() const { return Canvas{nullptr, 0, 4, width_, height_}; }
  // A colour as the server takes it, in its byte order.
  uint32_t Map(uint8_t red, uint8_t green, uint8_t blue) const;
  // Sends the count rectangles of picture to the window, or all of it when count is negative.
  void Send(const WindowPicture& picture, const SDL_Rect* rects, int count);

 private:
  void Append(const WindowPicture& picture, const SDL_Rect& rect);
  void Write();

  void* display_ = nullptr;  // SDL's Xlib connection
  int displayFd_ = -1;
  xcb_connection_t* connection_ = nullptr;
  int fd_ = -1;
  uint32_t window_ = 0;
  uint32_t gc_ = 0;
  uint8_t depth_ = 0;
  bool swap_ = false;  // the server takes pixels in the other byte order
  size_t maxRequest_ = 0;
  int shift_[3] = {};  // of red, green and blue in a pixel value
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> requests_;
};

}  // namespace tunnelad
