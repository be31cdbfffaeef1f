/*
 * Puts a picture painted in ordinary memory into an X11 window through the connection SDL already
 * holds. Open checks the window's pixel format and must succeed before Resize, which builds an
 * image over memory_. Drawing then goes into the Canvas from Memory, in colours from Map, and Send
 * copies rectangles of it to the same places in the window. Without an image, Memory returns an
 * empty Canvas and Send does nothing.
 */
#include "tunnelad/hosts/window/window_x11_present.h"

#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>

namespace tunnelad {

namespace {

// The place of an 8-bit channel in a pixel value: only masks of 8 bits are taken.
bool ChannelShift(unsigned long mask, int& shift) {
  // The eight bits must also be adjacent: 0xFF0000 gives shift 16, while 0xF0F000 has eight bits
  // but fails the last test.
  if (std::popcount(mask) != 8) return false;
  shift = std::countr_zero(mask);
  return mask == 0xFFul << shift;
}

}  // namespace

bool X11Presenter::Open(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads the version to know the structure's layout, so it is set before the call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  ::Display* display = info.info.x11.display;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return false;
  Visual* visual = attributes.visual;
  if (visual->c_class != TrueColor || !ChannelShift(visual->red_mask, shift_[0]) ||
      !ChannelShift(visual->green_mask, shift_[1]) || !ChannelShift(visual->blue_mask, shift_[2]))
    return false;
  int formats = 0;
  XPixmapFormatValues* list = XListPixmapFormats(display, &formats);
  bool wide = false;
  for (int i = 0; i < formats; ++i)
    wide |= list[i].depth == attributes.depth && list[i].bits_per_pixel == 32;
  if (list) XFree(list);
  if (!wide) return false;
  // Members are set only after every check, so a refused window leaves IsOpen false.
  display_ = display;
  window_ = info.info.x11.window;
  visual_ = visual;
  depth_ = attributes.depth;
  gc_ = XCreateGC(display_, window_, 0, nullptr);
  return true;
}

void X11Presenter::Close() {
  if (image_) {
    image_->data = nullptr;  // the memory is the vector's
    XDestroyImage(image_);
    image_ = nullptr;
  }
  // The context is freed while display_ is still set; the connection itself is SDL's and stays
  // open.
  if (gc_) XFreeGC(display_, gc_);
  gc_ = nullptr;
  display_ = nullptr;
}

bool X11Presenter::Resize(int width, int height) {
  if (image_ && image_->width == width && image_->height == height) return false;
  if (image_) {
    image_->data = nullptr;
    XDestroyImage(image_);
  }
  memory_.assign(static_cast<size_t>(width) * height, 0);
  image_ = XCreateImage(display_, visual_, depth_, ZPixmap, 0,
                        reinterpret_cast<char*>(memory_.data()), width, height, 32, width * 4);
  // The values are written in this machine's order; Xlib turns them for a server of the other.
  if (image_) image_->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  return true;
}

Canvas X11Presenter::Memory(bool clear) {
  if (!image_) return Canvas{};
  if (clear) std::fill(memory_.begin(), memory_.end(), 0u);
  return Canvas{reinterpret_cast<uint8_t*>(memory_.data()), image_->width * 4, 4, image_->width,
                image_->height};
}

uint32_t X11Presenter::Map(uint8_t red, uint8_t green, uint8_t blue) const {
  // With shifts 16, 8 and 0, the colour 255, 128, 0 becomes 0xFF8000.
  return uint32_t{red} << shift_[0] | uint32_t{green} << shift_[1] | uint32_t{blue} << shift_[2];
}

void X11Presenter::Send(const SDL_Rect* rects, int count) {
  if (!image_) return;
  if (count < 0) {
    XPutImage(display_, window_, gc_, image_, 0, 0, 0, 0, image_->width, image_->height);
  }
  for (int i = 0; i < count; ++i) {
    const SDL_Rect& r = rects[i];
    XPutImage(display_, window_, gc_, image_, r.x, r.y, r.x, r.y, r.w, r.h);
  }
  XFlush(display_);
}

}  // namespace tunnelad
