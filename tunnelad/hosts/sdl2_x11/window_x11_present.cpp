#include "tunnelad/hosts/sdl2_x11/window_x11_present.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

namespace tunnelad {

namespace {

// The place of an 8-bit channel in a pixel value: only masks of 8 bits are taken.
bool ChannelShift(unsigned long mask, int& shift) {
  if (std::popcount(mask) != 8) return false;
  shift = std::countr_zero(mask);
  return mask == 0xFFul << shift;
}

// The core protocol's PutImage request as it goes on the wire, in this machine's order.
struct PutImageRequest {
  uint8_t opcode = 72;
  uint8_t format = 2;   // ZPixmap
  uint16_t length = 0;  // in 4-byte units, pixels included
  uint32_t drawable = 0;
  uint32_t gc = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  int16_t x = 0;
  int16_t y = 0;
  uint8_t leftPad = 0;
  uint8_t depth = 0;
  uint16_t unused = 0;
};
static_assert(sizeof(PutImageRequest) == 24);

constexpr uint8_t kBadWindow = 3;
constexpr uint8_t kBadDrawable = 9;

}  // namespace

bool X11Presenter::Open(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  ::Display* display = info.info.x11.display;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return false;
  const Visual* visual = attributes.visual;
  // SDL gives a DirectColor window a colour map of straight ramps, so that its values show
  // as they would in TrueColor.
  if ((visual->c_class != TrueColor && visual->c_class != DirectColor) ||
      !ChannelShift(visual->red_mask, shift_[0]) || !ChannelShift(visual->green_mask, shift_[1]) ||
      !ChannelShift(visual->blue_mask, shift_[2]))
    return false;
  int formats = 0;
  XPixmapFormatValues* list = XListPixmapFormats(display, &formats);
  bool wide = false;
  for (int i = 0; i < formats; ++i)
    wide |= list[i].depth == attributes.depth && list[i].bits_per_pixel == 32;
  if (list) XFree(list);
  if (!wide) return false;

  xcb_connection_t* connection = xcb_connect(XDisplayString(display), nullptr);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return false;
  }
  const xcb_setup_t* setup = xcb_get_setup(connection);
  swap_ = (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) !=
          (std::endian::native == std::endian::little);
  maxRequest_ = size_t{setup->maximum_request_length} * 4;
  window_ = static_cast<uint32_t>(info.info.x11.window);
  gc_ = xcb_generate_id(connection);
  xcb_create_gc(connection, gc_, window_, 0, nullptr);
  xcb_flush(connection);
  // From here on the connection's socket is this class's alone: XCB is not asked again.
  connection_ = connection;
  fd_ = xcb_get_file_descriptor(connection);
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  display_ = display;
  displayFd_ = ConnectionNumber(display);
  depth_ = static_cast<uint8_t>(attributes.depth);
  return true;
}

void X11Presenter::Close() {
  if (connection_) xcb_disconnect(connection_);
  connection_ = nullptr;
  fd_ = displayFd_ = -1;
  display_ = nullptr;
}

bool X11Presenter::EventsQueued() const {
  return XEventsQueued(static_cast<::Display*>(display_), QueuedAlready) > 0;
}

bool X11Presenter::TakeErrors() {
  bool gone = false;
  uint8_t packets[32 * 64];
  for (;;) {
    const ssize_t got = read(fd_, packets, sizeof packets);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return gone;  // nothing more for now
    if (got == 0) {
      fd_ = -1;  // the server went away: SDL's connection tells it
      return gone;
    }
    // Only errors come, 32 bytes each, and reads of a stream socket end on their bounds as
    // long as the buffer is a multiple of 32.
    for (ssize_t i = 0; i + 32 <= got; i += 32)
      gone |= packets[i] == 0 && (packets[i + 1] == kBadWindow || packets[i + 1] == kBadDrawable);
  }
}

bool X11Presenter::Resize(int width, int height) {
  if (width == width_ && height == height_) return false;
  width_ = width;
  height_ = height;
  return true;
}

uint32_t X11Presenter::Map(uint8_t red, uint8_t green, uint8_t blue) const {
  const uint32_t value =
      uint32_t{red} << shift_[0] | uint32_t{green} << shift_[1] | uint32_t{blue} << shift_[2];
  return swap_ ? __builtin_bswap32(value) : value;
}

void X11Presenter::Append(const WindowPicture& picture, const SDL_Rect& rect) {
  if (rect.w <= 0 || rect.h <= 0) return;
  const size_t rowBytes = static_cast<size_t>(rect.w) * 4;
  // A tall rectangle goes in bands that each fit the server's largest request.
  const int bandRows = static_cast<int>(std::max<size_t>(1, (maxRequest_ - 24) / rowBytes));
  for (int top = rect.y; top < rect.y + rect.h; top += bandRows) {
    const int rows = std::min(bandRows, rect.y + rect.h - top);
    PutImageRequest request;
    request.length = static_cast<uint16_t>((24 + rowBytes * rows) / 4);
    request.drawable = window_;
    request.gc = gc_;
    request.width = static_cast<uint16_t>(rect.w);
    request.height = static_cast<uint16_t>(rows);
    request.x = static_cast<int16_t>(rect.x);
    request.y = static_cast<int16_t>(top);
    request.depth = depth_;
    const size_t at = requests_.size();
    requests_.resize(at + sizeof request + rowBytes * rows);
    std::memcpy(&requests_[at], &request, sizeof request);
    picture.Draw(SDL_Rect{rect.x, top, rect.w, rows}, &requests_[at + sizeof request],
                 static_cast<int>(rowBytes));
  }
}

void X11Presenter::Write() {
  size_t done = 0;
  while (done < requests_.size() && fd_ >= 0) {
    const ssize_t wrote = write(fd_, requests_.data() + done, requests_.size() - done);
    if (wrote > 0) {
      done += static_cast<size_t>(wrote);
    } else if (wrote < 0 && errno == EAGAIN) {
      // The server is behind (a whole window's picture): wait until it takes more.
      pollfd out{fd_, POLLOUT, 0};
      poll(&out, 1, -1);
    } else if (!(wrote < 0 && errno == EINTR)) {
      fd_ = -1;  // the connection broke: SDL's tells why
    }
  }
  requests_.clear();
}

void X11Presenter::Send(const WindowPicture& picture, const SDL_Rect* rects, int count) {
  if (fd_ < 0) return;
  if (count < 0) Append(picture, SDL_Rect{0, 0, width_, height_});
  for (int i = 0; i < count; ++i) Append(picture, rects[i]);
  Write();
}

}  // namespace tunnelad
