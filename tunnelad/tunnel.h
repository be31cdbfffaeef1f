// The dot tunnel: 256 single-pixel stars fly through a circular tunnel around (160, 120).
// Each star keeps its distance from the axis and turns one step a frame; its depth comes from
// its place in a ring of 256 depth positions the whole swarm shares. InitTunnel sets up the
// sine table, the blue palette ramp and the star field; StepTunnel moves and redraws every star.
// Past InitTunnel the tunnel is integer-only, and it touches only pixels below index 64.
#pragma once

#include <cstdint>

namespace tunnelad {

// Which way the stars fly.
enum class Direction : uint8_t {
  kTowards = 1,  // the phase falls: stars stream out from the centre and brighten
  kAway = 2,     // the phase rises: stars stream in and dim
};

// What the keys set and StepTunnel reads once a pass. Both are set at start-up.
struct TunnelControl {
  Direction direction{};
  uint8_t speed = 0;  // depth positions the swarm moves a pass, 1..15
};

constexpr int16_t kStarCount = 256;
constexpr int16_t kSineEntries =
    320;  // 256 steps a turn plus a quarter, so angle + 64 needs no wrap

struct Star {
  uint8_t radius;  // distance from the axis
  uint8_t angle;   // 256 steps to a turn
  int16_t x;       // where the star was last placed; may lie off the screen
  int16_t y;
};

struct Tunnel {
  Star stars[kStarCount] = {};
  int16_t sineTable[kSineEntries] = {};
  uint8_t phase = 0;  // the swarm's shared depth position
};

void InitTunnel(Tunnel& tunnel);
// Erase, turn, place and redraw every star. The frame loop waits for the retrace after it.
void StepTunnel(Tunnel& tunnel, const TunnelControl& control);

}  // namespace tunnelad
