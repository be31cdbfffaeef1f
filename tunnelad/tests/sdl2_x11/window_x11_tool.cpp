// What the window test needs of the X server that xdotool does not give:
//   window_x11_tool close WINDOW     asks the window to close, as a window manager's close
//                                    button does (WM_DELETE_WINDOW), without destroying it
//   window_x11_tool shot WINDOW FILE  writes the window's pixels to FILE as a binary PPM
//   window_x11_tool drawn WINDOW     exit status 0 when a pixel of the window is not black
//   window_x11_tool cursor           prints "visible" or "hidden": whether the pointer's
//                                    image (XFixes) has a pixel that is not transparent
//   window_x11_tool saver SECONDS    sets the X server's screen saver to start after SECONDS
//                                    without input (0: never) and resets its idle time
//   window_x11_tool saver            prints the screen saver's state: "on", "off" or
//                                    "disabled" (MIT-SCREEN-SAVER)
// WINDOW is a window id as xdotool prints it. Exit status 0 on success, 1 on failure.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Close(Display* display, Window window) {
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  if (!XSendEvent(display, window, False, NoEventMask, &event)) return 1;
  XSync(display, False);
  return 0;
}

// The bits of a channel mask as 0..255.
unsigned Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  unsigned long value = (pixel & mask) >> shift;
  unsigned long top = mask >> shift;
  return static_cast<unsigned>(value * 255 / top);
}

int Shot(Display* display, Window window, const char* path) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return 1;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return 1;
  FILE* out = std::fopen(path, "wb");
  if (!out) {
    XDestroyImage(image);
    return 1;
  }
  std::fprintf(out, "P6\n%d %d\n255\n", image->width, image->height);
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      unsigned long pixel = XGetPixel(image, x, y);
      std::fputc(static_cast<int>(Channel(pixel, image->red_mask)), out);
      std::fputc(static_cast<int>(Channel(pixel, image->green_mask)), out);
      std::fputc(static_cast<int>(Channel(pixel, image->blue_mask)), out);
    }
  }
  XDestroyImage(image);
  return std::fclose(out) == 0 ? 0 : 1;
}

int Drawn(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return 1;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return 1;
  bool drawn = false;
  for (int y = 0; y < image->height && !drawn; ++y) {
    for (int x = 0; x < image->width && !drawn; ++x) drawn = XGetPixel(image, x, y) != 0;
  }
  XDestroyImage(image);
  return drawn ? 0 : 1;
}

int PointerImage(Display* display) {
  int event, error;
  if (!XFixesQueryExtension(display, &event, &error)) return 1;
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (!image) return 1;
  bool visible = false;
  for (int i = 0; i < image->width * image->height; ++i) {
    if ((image->pixels[i] >> 24) & 0xFF) visible = true;  // ARGB, one pixel a long
  }
  XFree(image);
  std::puts(visible ? "visible" : "hidden");
  return 0;
}

int Saver(Display* display, const char* seconds) {
  int event, error;
  if (!XScreenSaverQueryExtension(display, &event, &error)) return 1;
  if (seconds) {
    XSetScreenSaver(display, std::atoi(seconds), 0, DontPreferBlanking, AllowExposures);
    XForceScreenSaver(display, ScreenSaverReset);
    XSync(display, False);
    return 0;
  }
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  if (!info) return 1;
  XScreenSaverQueryInfo(display, DefaultRootWindow(display), info);
  std::puts(info->state == ScreenSaverOn    ? "on"
            : info->state == ScreenSaverOff ? "off"
                                            : "disabled");
  XFree(info);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* command = argc > 1 ? argv[1] : "";
  bool close = argc == 3 && std::strcmp(command, "close") == 0;
  bool destroy = argc == 3 && std::strcmp(command, "destroy") == 0;
  bool drawn = argc == 3 && std::strcmp(command, "drawn") == 0;
  bool shot = argc == 4 && std::strcmp(command, "shot") == 0;
  bool cursor = argc == 2 && std::strcmp(command, "cursor") == 0;
  bool saver = (argc == 2 || argc == 3) && std::strcmp(command, "saver") == 0;
  if (!close && !destroy && !drawn && !shot && !cursor && !saver) {
    std::fprintf(stderr,
                 "usage: window_x11_tool close WINDOW | destroy WINDOW | drawn WINDOW | "
                 "shot WINDOW FILE.ppm | cursor | saver [SECONDS]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "window_x11_tool: cannot open the display\n");
    return 1;
  }
  int status;
  if (cursor) {
    status = PointerImage(display);
  } else if (saver) {
    status = Saver(display, argc == 3 ? argv[2] : nullptr);
  } else {
    Window window = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
    // destroy: as another client may, without asking the window's owner.
    if (destroy) {
      XDestroyWindow(display, window);
      XSync(display, False);
    }
    status = destroy ? 0
             : close ? Close(display, window)
             : drawn ? Drawn(display, window)
                     : Shot(display, window, argv[3]);
  }
  XCloseDisplay(display);
  if (status != 0 && !drawn) std::fprintf(stderr, "window_x11_tool: %s failed\n", argv[1]);
  return status;
}
