/*
 * Builds the frame that back ends draw from: the pixels are only pointed to, the palette is
 * widened into the frame.
 */
#include "hostkit/screen_frame.h"

#include "vga/vga.h"

namespace hostkit {

ScreenFrame WidenFrame(const uint8_t* pixels, int width, int height, const uint8_t* dacPalette) {
  ScreenFrame frame;
  frame.pixels = pixels;
  frame.width = width;
  frame.height = height;
  for (int i = 0; i < kPaletteBytes; ++i) frame.palette[i] = vga::Dac6To8(dacPalette[i]);
  return frame;
}

}  // namespace hostkit
