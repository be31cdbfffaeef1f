#include "tunnelad/tunnel.h"

#include "tunnelad/display.h"

namespace tunnelad {

namespace {

constexpr double kTunnelPi = 3.1416;  // the table was always built with this value, not true pi
constexpr int16_t kCentreX = 160;
constexpr int16_t kCentreY = 120;
constexpr int16_t kRampStart = 1;  // palette index of the ramp's darkest entry
constexpr int16_t kRampEntries = 64;
constexpr int16_t kOwnColours = 64;  // the tunnel draws and erases only below this index

}  // namespace

void InitTunnel(Tunnel& tunnel) {
  for (int16_t k = 0; k < kSineEntries; ++k)
    tunnel.sineTable[k] =
        static_cast<int16_t>(runtime::RoundHalfEven(runtime::Sine(k * kTunnelPi * 2 / 256) * 256));

  for (int16_t j = 0; j < kRampEntries; ++j) {
    int16_t grey = static_cast<int16_t>(runtime::RoundHalfEven(j / 2.0));
    PaletteEntry(static_cast<int16_t>(kRampStart + j), grey, grey, static_cast<int16_t>(j));
  }

  for (Star& star : tunnel.stars) {
    star.angle = static_cast<uint8_t>(runtime::RoundHalfEven(NextRandom() * 255.0));
    star.radius = static_cast<uint8_t>(runtime::RoundHalfEven(NextRandom() * 255.0));
  }
}

void StepTunnel(Tunnel& tunnel, const TunnelControl& control) {
  // The 16-bit AND wraps the phase, so 3 - 5 gives 254.
  int16_t step = control.direction == Direction::kTowards ? static_cast<int16_t>(-control.speed)
                                                          : int16_t{control.speed};
  tunnel.phase = static_cast<uint8_t>((tunnel.phase + step) & 255);

  // int holds every value here in 16 bits too, and spares a 64-bit machine the sign extensions.
  for (int i = 0; i < kStarCount; ++i) {
    Star& star = tunnel.stars[i];
    int depthIndex = (i + tunnel.phase) & 255;
    int16_t colour = static_cast<int16_t>(63 - depthIndex / 4);  // bright in front
    int32_t depth = 2 * depthIndex + 3;                          // 3..513, never 0

    // Leave alone whatever another part has drawn over the old position since.
    if (GetPixel(star.x, star.y) < kOwnColours) PutPixel(star.x, star.y, 0);

    star.angle = static_cast<uint8_t>(star.angle - 1);
    int32_t dx = int32_t{star.radius} * tunnel.sineTable[star.angle] / depth;
    int32_t dy = int32_t{star.radius} * tunnel.sineTable[star.angle + 64] / depth;
    star.x = static_cast<int16_t>(dx + kCentreX);
    star.y = static_cast<int16_t>(dy + kCentreY);

    if (GetPixel(star.x, star.y) < kOwnColours) PutPixel(star.x, star.y, colour);
  }
}

}  // namespace tunnelad
