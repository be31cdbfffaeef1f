#include "tunnelad/letters.h"

#include "tunnelad/display.h"
#include "tunnelad/scroller.h"

namespace tunnelad {

namespace {

constexpr uint8_t kLetterInk = 156;
constexpr uint8_t kScratchInk = 255;
constexpr double kSpinRadius = 2.5;  // pixels between glyph columns on screen
constexpr double kSpinStep = 16;     // steps a radian
constexpr uint8_t kRestZ = 127;      // the first hold's stretch; later holds rest at 128
constexpr uint8_t kSwitchZ = 95;     // the most stretched, where the message changes
constexpr float kFirstHoldSeconds = 6.0f;
constexpr float kHoldSeconds = 4.0f;
constexpr float kSecondsPerDay = 86400.0f;
constexpr int16_t kSlotPitch = 16;  // pixels between letter centres
constexpr int16_t kFirstCentreX = 60;
constexpr int16_t kCentreY = 100;

// Seconds on the letters' clock: the time of day, with a hold's end carried back across
// midnight when the clock falls back to 0, so a hold lasts its length at any hour.
float Now(LetterCycle& cycle) {
  float now = ClockSeconds(ReadClock());
  if (now < cycle.lastClock) cycle.holdUntil -= kSecondsPerDay;
  cycle.lastClock = now;
  return now;
}

void SetStretch(LetterCycle& cycle) {
  cycle.s = static_cast<float>(runtime::Sine(cycle.z / 60.0));
  cycle.c = static_cast<float>(runtime::Cosine(cycle.z / 60.0));
}

void SampleGlyph(LetterSlot& slot, int16_t cell) {
  uint8_t k = 0;
  for (int16_t y = 0; y < kCellSize; ++y)
    for (int16_t x = 0; x < kCellSize; ++x)
      if (GetPixel(static_cast<int16_t>(cell * kCellSize + x), y) != 0)
        slot.glyphPixel[k++] = static_cast<uint8_t>(y * kCellSize + x);
  slot.count = k;
}

}  // namespace

void BuildRotationTables(Letters& letters) {
  for (int16_t i = 0; i < kSpinPeriod; ++i) {
    letters.cosT[i] = static_cast<float>(kSpinRadius * runtime::Cosine(i / kSpinStep));
    letters.sinT[i] = static_cast<float>(kSpinRadius * runtime::Sine(i / kSpinStep));
  }
}

void ReadMessageList(Letters& letters, const TunnelBoard& board) {
  letters.messages = board.messages;
  letters.messageCount = static_cast<uint8_t>(board.messageCount);
}

void LoadNextMessage(Letters& letters, const Scroller& scroller) {
  if (++letters.messageIndex > letters.messageCount) letters.messageIndex = 1;
  const Text& message = letters.messages[letters.messageIndex - 1];
  int16_t length = message.length;

  SetInk(kScratchInk);
  PlaceCursor(1, 1);
  PrintText(message.chars, length);

  // Slots past a short message are emptied, so it does not show the tail of a longer one.
  for (int16_t i = 0; i < kDrawnSlots; ++i) {
    if (i < length)
      SampleGlyph(letters.slots[i], i);
    else
      letters.slots[i].count = 0;
  }

  ReprintScrollCell(scroller);  // the scroller feeds from the cell just printed over
}

void StartLetterCycle(Letters& letters) {
  LetterCycle& cycle = letters.cycle;
  cycle.z = kRestZ;
  cycle.dz = 1;
  cycle.zooming = false;
  cycle.switchPending = false;
  cycle.lastClock = ClockSeconds(ReadClock());
  cycle.holdUntil = cycle.lastClock + kFirstHoldSeconds;
  SetStretch(cycle);
}

void StepLetterCycle(Letters& letters) {
  LetterCycle& cycle = letters.cycle;
  float now = Now(cycle);
  if (cycle.zooming) {
    cycle.z = static_cast<uint8_t>(cycle.z + cycle.dz);
    if (cycle.z == kSwitchZ) {
      cycle.switchPending = true;
      cycle.dz = static_cast<int8_t>(-cycle.dz);
    }
    if (cycle.z > kRestZ) {
      cycle.zooming = false;
      cycle.holdUntil = now + kHoldSeconds;
    }
    SetStretch(cycle);
  }
  // Tested with the flag as just left, so the frame a hold begins cannot end it.
  if (!cycle.zooming && now > cycle.holdUntil) {
    cycle.zooming = true;
    cycle.dz = static_cast<int8_t>(-cycle.dz);
  }
}

void DrawLetters(Letters& letters) {
  // Read once: the compiler must assume that every byte stored below, a pixel or an offset,
  // may overwrite them.
  const double s = letters.cycle.s;
  const double c = letters.cycle.c;
  const bool drawing = !letters.cycle.switchPending;
  for (int16_t i = 0; i < kDrawnSlots; ++i) {
    LetterSlot& slot = letters.slots[i];
    slot.angle = static_cast<uint8_t>((slot.angle + 1) % kSpinPeriod);
    double cT = letters.cosT[slot.angle];
    double sT = letters.sinT[slot.angle];
    int16_t centreX = static_cast<int16_t>(kSlotPitch * i + kFirstCentreX);
    const uint8_t count = slot.count;
    if (count == 0) continue;

    // A dot's two offsets are a term of its glyph column less a term of its row: the terms of
    // the cell's 8 columns and 8 rows are worked out once a slot, each by the operations the
    // dot's own offset would take, so a letter of many dots costs far fewer multiplications
    // and divisions and the offsets come out the same. c is negative throughout, so rows
    // spread further apart as the stretch grows.
    double columnX[kCellSize];
    double columnY[kCellSize];
    double rowX[kCellSize];
    double rowY[kCellSize];
    for (int16_t j = 0; j < kCellSize; ++j) {
      const double p = j - 4;
      columnX[j] = p * cT;
      columnY[j] = p * sT;
      rowX[j] = p * sT / s;
      rowY[j] = p * cT / c;
    }

    for (uint8_t k = 0; k < count; ++k) {
      int16_t x = static_cast<int16_t>(slot.rx[k] + centreX);
      int16_t y = static_cast<int16_t>(slot.ry[k] + kCentreY);
      if (GetPixel(x, y) == kLetterInk) PutPixel(x, y, 0);

      const uint8_t column = slot.glyphPixel[k] % kCellSize;
      const uint8_t row = slot.glyphPixel[k] / kCellSize;
      slot.rx[k] = static_cast<int8_t>(runtime::RoundHalfEven(columnX[column] - rowX[row]));
      slot.ry[k] = static_cast<int16_t>(runtime::RoundHalfEven(columnY[column] - rowY[row]));

      x = static_cast<int16_t>(slot.rx[k] + centreX);
      y = static_cast<int16_t>(slot.ry[k] + kCentreY);
      if (drawing && GetPixel(x, y) == 0) PutPixel(x, y, kLetterInk);
    }
  }
}

void ApplyPendingSwitch(Letters& letters, const Scroller& scroller) {
  if (!letters.cycle.switchPending) return;
  LoadNextMessage(letters, scroller);
  letters.cycle.switchPending = false;
}

}  // namespace tunnelad
