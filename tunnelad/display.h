// GraphicsDisplay: everything the tunnel ad needs of the machine, as plain operations.
// A 320 x 200 screen of palette indices, a 256-entry palette of 6-bit colours, a 40 x 25 grid
// of 8 x 8 text cells drawn into the same pixels, block copies, a keyboard poll that never
// waits (hostkit/key_string.h), the time of day (hostkit/time_of_day.h) and a fixed random
// sequence; the shared arithmetic comes from runtime/runtime.h. Waiting for the retrace is the
// host's, between the ad's steps (host.h).
//
// The animation code calls only these functions. They have one implementation (display.cpp),
// which asks a DisplayHost (below) for what only a machine can give and keeps the pixels and
// the palette in the pixel store the build links (vga/pixel_store.h): in memory for today's hosts,
// the VGA itself for a DOS build.
#pragma once

#include <cstdint>

#include "hostkit/key_string.h"
#include "hostkit/time_of_day.h"
#include "runtime/runtime.h"

namespace tunnelad {

// The PC's key strings and clock (KeyString, TimeOfDay) are the host kit's, which every host
// shares; the ad and its hosts name them, and the rest of the kit, as their own.
using namespace hostkit;

constexpr int16_t kScreenWidth = 320;   // pixels
constexpr int16_t kScreenHeight = 200;  // pixels
// 64,000 needs more than a 16-bit int.
constexpr int32_t kScreenPixels = int32_t{kScreenWidth} * kScreenHeight;
constexpr int16_t kPaletteEntries = 256;
constexpr int16_t kCellSize = 8;      // pixels a side of a character cell
constexpr int16_t kTextColumns = 40;  // character cells across
constexpr int16_t kTextRows = 25;     // character cells down

// The only rectangle the ad saves is its 318 x 9 credit band.
constexpr int16_t kMaxBlockPixels = 318 * 9;

// A saved rectangle of pixels, row by row.
struct PixelBlock {
  int16_t width = 0;
  int16_t height = 0;
  uint8_t pixels[kMaxBlockPixels] = {};
};

// What a host gives the display: the few things only a machine can (host.h says how a host
// drives the ad).
class DisplayHost {
 public:
  // Makes the 320 x 200 x 256 screen current. False when the machine has none.
  virtual bool OpenScreen() = 0;
  // Shows the report on whatever text screen there is, then waits for a key where a person can
  // press one. The program ends with cli::kExitNoDisplay afterwards.
  virtual void ReportFailure(const char* report) = 0;
  // Takes one key from the keyboard buffer, or an empty KeyString; never waits.
  virtual KeyString TakeKey() = 0;
  // The time of day now, as the machine's clock tells it.
  virtual TimeOfDay TimeNow() = 0;
  // Esc has ended the program: puts the display mode in force at start back and releases the
  // keyboard. DOS ends the process here; other hosts return and end their loop.
  virtual void CloseScreen() = 0;

 protected:
  ~DisplayHost() = default;
};

// Program start: notes the host and puts every piece of machine state (screen, palette,
// cursor, ink, random state) as it is when a program is loaded. Call once per run.
void StartDisplay(DisplayHost& host);

// Switches to 320 x 200 x 256: every pixel 0, DefaultPalette, cursor at row 1, column 1.
// False when the host has no such mode; the failure has then been reported to the user.
bool EnterGraphicsMode();
// Every pixel 0 and the cursor home; the palette stays.
void ClearGraphics();
void SetInk(int16_t colour);
// Row 1..25, column 1..40.
void PlaceCursor(int16_t row, int16_t column);
// Draws the characters at the cursor, each rewriting its whole cell, then starts a new line.
void PrintText(const char* text, int16_t length);
// Off-screen writes are dropped; off-screen reads give -1.
void PutPixel(int16_t x, int16_t y, int16_t colour);
int16_t GetPixel(int16_t x, int16_t y);
// Both corners included; the rectangle lies on the screen.
void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
void SaveBlock(int16_t x1, int16_t y1, int16_t x2, int16_t y2, PixelBlock& block);
void RestoreBlock(int16_t x, int16_t y, const PixelBlock& block);
// Components are 6-bit DAC values.
void PaletteEntry(int16_t index, int16_t red, int16_t green, int16_t blue);
KeyString PollKey();
TimeOfDay ReadClock();
// A time of day in seconds since midnight, in hundredths: the one conversion, for the letters'
// clock, which therefore falls back to 0 at midnight.
float ClockSeconds(const TimeOfDay& time);
// The next number of the fixed sequence, in [0, 1).
float NextRandom();
// Puts the start-up display mode back and releases the keyboard. On DOS it ends the
// process; hosted builds return so that the caller can unwind and exit with status 0.
void EndProgram();

}  // namespace tunnelad
