#include "tunnelad/tunnelad.h"

#include "tunnelad/display.h"

namespace tunnelad {

namespace {

constexpr uint8_t kTextInk = 210;
constexpr uint8_t kStripInk = 255;
constexpr uint8_t kMaxSpeed = 15;
constexpr uint8_t kMinSpeed = 1;
constexpr uint8_t kStartSpeed = 5;

}  // namespace

bool ApplyKey(TunnelControl& control, const KeyString& key) {
  if (key == CharKey(kKeyEsc)) return true;
  if (key == ScanKey(kScanDown)) {
    control.direction = Direction::kTowards;
  } else if (key == ScanKey(kScanUp)) {
    control.direction = Direction::kAway;
  } else if (key == CharKey('+') || key == CharKey('=')) {
    if (control.speed != kMaxSpeed) ++control.speed;
  } else if (key == CharKey('-')) {
    if (control.speed != kMinSpeed) --control.speed;
  }
  return false;
}

bool StartTunnelAd(TunnelAd& ad, DisplayHost& host, const TunnelBoard& board) {
  ExpectCheckedBoard(board);
  StartDisplay(host);
  // Every piece of state starts at 0, as in a freshly loaded program. Cleared in place: a
  // temporary of the whole state would not fit a small stack.
  runtime::FillBytes(&ad, 0, sizeof ad);

  BuildScrollText(ad.scroller, board);
  ad.control.direction = Direction::kTowards;
  ad.control.speed = kStartSpeed;
  BuildRotationTables(ad.letters);
  if (!EnterGraphicsMode()) return false;
  ReadMessageList(ad.letters, board);
  LoadNextMessage(ad.letters, ad.scroller);
  ClearGraphics();  // the scratch row starts blank; the sampled dots stay in the slots
  InitTunnel(ad.tunnel);

  SetInk(kTextInk);
  PlaceCursor(10, board.titleColumn);
  PrintText(board.title.chars, board.title.length);
  SetInk(kTextInk);
  PlaceCursor(16, board.numberColumn);
  PrintText(board.number.chars, board.number.length);
  // The credit band; black in the start-up palette, so it cannot be seen.
  FillBox(0, 191, kScreenWidth - 1, kScreenHeight - 1, kStripInk);

  StartLetterCycle(ad.letters);
  return true;
}

bool RunStep(TunnelAd& ad) {
  switch (ad.nextStep) {
    case PassStep::kTunnel:
      if (ApplyKey(ad.control, PollKey())) {
        ad.nextStep = PassStep::kEnded;
        EndProgram();
        return false;
      }
      StepTunnel(ad.tunnel, ad.control);
      ad.nextStep = PassStep::kLetters;
      return true;
    case PassStep::kLetters:
      StepLetterCycle(ad.letters);
      DrawLetters(ad.letters);
      ad.nextStep = PassStep::kScroller;
      return true;
    case PassStep::kScroller:
      // After the retrace that followed DrawLetters: a switch loads while no letter dot is drawn.
      ApplyPendingSwitch(ad.letters, ad.scroller);
      StepScroller(ad.scroller);
      ad.nextStep = PassStep::kTunnel;
      return true;
    case PassStep::kEnded:
      break;
  }
  return false;
}

}  // namespace tunnelad
