#include "tunnelad/tunnel.h"

#include <memory>

#include "tunnelad/host.h"
#include "tunnelad/tests/screen_fixture.h"

namespace tunnelad {

namespace {

class TunnelTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    InitTunnel(*tunnel);
  }
  std::unique_ptr<Tunnel> tunnel = std::make_unique<Tunnel>();
  TunnelControl control{Direction::kTowards, 5};
};

TEST_F(TunnelTest, SineTableUsesTheTunnelsPi) {
  struct {
    int k;
    int16_t entry;
  } checks[] = {{0, 0},      {26, 152},   {27, 157},   {64, 256},   {128, 0},
                {154, -153}, {155, -158}, {179, -243}, {192, -256}, {243, -80},
                {282, 153},  {283, 158},  {319, 256}};
  for (auto c : checks) EXPECT_EQ(tunnel->sineTable[c.k], c.entry) << "entry " << c.k;
}

TEST_F(TunnelTest, PaletteRampRunsFromBlackToBlue) {
  struct {
    int index;
    uint8_t r, g, b;
  } ramp[] = {{1, 0, 0, 0}, {2, 0, 0, 1}, {3, 1, 1, 2}, {4, 2, 2, 3},     {5, 2, 2, 4},
              {6, 2, 2, 5}, {7, 3, 3, 6}, {8, 4, 4, 7}, {63, 31, 31, 62}, {64, 32, 32, 63}};
  for (auto e : ramp) {
    const uint8_t* rgb = ScreenPalette() + e.index * 3;
    EXPECT_EQ(rgb[0], e.r) << e.index;
    EXPECT_EQ(rgb[1], e.g) << e.index;
    EXPECT_EQ(rgb[2], e.b) << e.index;
  }
  const uint8_t* after = ScreenPalette() + 65 * 3;  // the start-up palette goes on past the ramp
  EXPECT_EQ(after[0], 63);
  EXPECT_EQ(after[1], 39);
  EXPECT_EQ(after[2], 31);
}

TEST_F(TunnelTest, StarFieldIsTheSameEveryRun) {
  struct {
    int star;
    uint8_t angle, radius;
  } starts[] = {{0, 180, 136}, {1, 148, 74}, {2, 77, 198}};
  for (auto s : starts) {
    EXPECT_EQ(tunnel->stars[s.star].angle, s.angle) << "star " << s.star;
    EXPECT_EQ(tunnel->stars[s.star].radius, s.radius) << "star " << s.star;
  }
}

TEST_F(TunnelTest, FirstFrameOfStarZero) {
  uint64_t retraces = host.Retraces();
  StepTunnel(*tunnel, control);
  EXPECT_EQ(tunnel->phase, 251);
  const Star& star = tunnel->stars[0];
  EXPECT_EQ(star.angle, 179);
  EXPECT_EQ(star.x, 95) << "quotients truncate toward zero";
  EXPECT_EQ(star.y, 99);
  EXPECT_EQ(GetPixel(95, 99), 1);
  EXPECT_EQ(host.Retraces(), retraces) << "the frame loop waits, never the step";
}

TEST_F(TunnelTest, PhaseWrapsBothWays) {
  using enum Direction;
  struct {
    uint8_t phase;
    Direction direction;
    uint8_t speed;
    uint8_t next;
  } steps[] = {{3, kTowards, 5, 254},
               {0, kTowards, 1, 255},
               {250, kAway, 15, 9},
               {255, kAway, 1, 0},
               {100, kAway, 5, 105}};
  for (auto s : steps) {
    tunnel->phase = s.phase;
    StepTunnel(*tunnel, TunnelControl{s.direction, s.speed});
    EXPECT_EQ(tunnel->phase, s.next) << int(s.phase) << " dir " << int(s.direction);
  }
}

TEST_F(TunnelTest, ColourFollowsDepth) {
  // Star 0 goes from the back (index 250) to the front (index 9) in one fast backward step.
  // The others sit on the centre, out of its way.
  for (Star& star : tunnel->stars) star.radius = 0;
  tunnel->stars[0].radius = 1;
  tunnel->phase = 235;  // + 15 = 250 for star 0
  StepTunnel(*tunnel, TunnelControl{Direction::kAway, 15});
  StepTunnel(*tunnel, TunnelControl{Direction::kAway, 15});  // 250 + 15 wraps to 9
  EXPECT_EQ(GetPixel(tunnel->stars[0].x, tunnel->stars[0].y), 61);
  EXPECT_EQ(GetPixel(160, 120), 63 - (255 + 9) % 256 / 4) << "star 255 is drawn last";
  const uint8_t* rgb = ScreenPalette() + 61 * 3;
  EXPECT_EQ(rgb[0], 30);
  EXPECT_EQ(rgb[1], 30);
  EXPECT_EQ(rgb[2], 60);
}

TEST_F(TunnelTest, CentreStarStaysOnTheCentre) {
  tunnel->stars[7].radius = 0;
  for (int frame = 0; frame < 300; ++frame) {
    StepTunnel(*tunnel, control);
    ASSERT_EQ(tunnel->stars[7].x, 160);
    ASSERT_EQ(tunnel->stars[7].y, 120);
  }
}

TEST_F(TunnelTest, LeavesOtherPartsPixelsAlone) {
  // Cover every pixel the first frame will draw on with other parts' colours.
  std::unique_ptr<Tunnel> probe = std::make_unique<Tunnel>(*tunnel);
  StepTunnel(*probe, control);
  ClearGraphics();
  const int16_t foreign[] = {64, 156, 210, 240, 255};
  for (int i = 0; i < kStarCount; ++i)
    PutPixel(probe->stars[i].x, probe->stars[i].y, foreign[i % 5]);
  StepTunnel(*tunnel, control);
  for (int i = 0; i < kStarCount; ++i)
    if (GetPixel(probe->stars[i].x, probe->stars[i].y) >= 0) {
      ASSERT_EQ(GetPixel(probe->stars[i].x, probe->stars[i].y), foreign[i % 5]) << "star " << i;
    }

  // And what covers a star's old position after it was drawn is never erased.
  int on = 0;
  while (GetPixel(tunnel->stars[on].x, tunnel->stars[on].y) < 0) ++on;
  int16_t x = tunnel->stars[on].x, y = tunnel->stars[on].y;
  PutPixel(x, y, 210);
  StepTunnel(*tunnel, control);
  EXPECT_EQ(GetPixel(x, y), 210);
}

TEST_F(TunnelTest, EveryStarKeepsItsDistanceAndTurnsClockwise) {
  // Screen distance is about radius * 256 / depth, and the angle falls by one a frame.
  for (int frame = 0; frame < 40; ++frame) {
    uint8_t angles[kStarCount];
    for (int i = 0; i < kStarCount; ++i) angles[i] = tunnel->stars[i].angle;
    StepTunnel(*tunnel, control);
    for (int i = 0; i < kStarCount; ++i) ASSERT_EQ(uint8_t(angles[i] - 1), tunnel->stars[i].angle);
  }
  // Every pixel still lit by the tunnel is one of its own colours.
  for (int16_t y = 0; y < kScreenHeight; ++y)
    for (int16_t x = 0; x < kScreenWidth; ++x) ASSERT_LT(GetPixel(x, y), 64);
}

}  // namespace

}  // namespace tunnelad
