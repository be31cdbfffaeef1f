// BANNERAD.COM: the banner ad on a DOS PC. The host takes the text mode as it finds it (any
// non-text mode becomes mode 3), reports the screen's size and the attribute under the cursor,
// catches Ctrl-Break on INT 1Bh, and lets each frame's delay pass in a busy wait calibrated
// against the BIOS tick; the console writes the cells into the text video buffer
// (dos/text_store.cpp). Built with BANNERAD_DUMP it is BANDUMP.COM, the test build: it runs the
// number of frames given on its command line without their delays and writes the screen to
// CELLS.BIN (the layout of bannerad-capture --cells). The board, and the new-user password unless
// BANNERAD_PASSWORD is set in the environment, come from the program's board block
// (built_in_block.cpp), which the board tool fills.
#include "bannerad/bannerad.h"
#include "bannerad/board_block.h"
#include "bannerad/host.h"
#include "bannerad/hosts/password_setting.h"
#include "bannerad/infoscreen.h"
#include "dos/board_block.h"
#include "dos/machine.h"
#include "dos/text_screen.h"

extern "C" {
// Set by the INT 1Bh handler below, at interrupt time.
volatile uint8_t gBreakPending = 0;
void BreakHandler();
}

// The BIOS calls INT 1Bh from its keyboard interrupt when Ctrl-Break is pressed; DS may be
// anything then, so the flag is reached through CS.
asm(".text\n"
    "BreakHandler:\n\t"
    "movb $1, %cs:gBreakPending\n\t"
    "iretw\n");

namespace bannerad {

namespace {

constexpr uint8_t kBreakVector = 0x1B;
constexpr uint8_t kColourTextMode = 3;
constexpr uint8_t kLastCgaTextMode = 3;       // modes 0..3 are the 40- and 80-column text modes
constexpr uint8_t kDefaultRows = 25;          // where no EGA or VGA BIOS reports the rows
constexpr uint32_t kTenthsOfMsPerTick = 549;  // the BIOS tick, 54.9 ms

class DosHost final : public ConsoleHost {
 public:
  StartScreen OpenScreen() override {
    uint8_t mode = dos::VideoMode();
    if (mode != dos::kMonochromeMode && mode > kLastCgaTextMode) dos::SetVideoMode(kColourTextMode);
    StartScreen screen;
    screen.width = dos::HighByte(dos::VideoState().ax);
    // The font information service of an EGA or VGA BIOS gives the rows less one in DL and
    // leaves DL alone elsewhere.
    const uint8_t lastRow = dos::LowByte(dos::Interrupt<0x10>({0x1130, 0, 0, 0}).dx);
    screen.height = lastRow == 0 ? kDefaultRows : static_cast<uint8_t>(lastRow + 1);
    screen.attribute = dos::HighByte(dos::Interrupt<0x10>({dos::High(0x08, 0)}).ax);
    Calibrate();
    oldBreak_ = dos::GetVector(kBreakVector);
    dos::SetVector(kBreakVector,
                   {dos::Near(reinterpret_cast<const void*>(&BreakHandler)), dos::CodeSegment()});
    return screen;
  }

  bool TakeBreakPress() override {
    const bool pending = gBreakPending != 0;
    gBreakPending = 0;
    return pending;
  }

  void DropTypedKeys() override {
    uint16_t key;
    while (dos::TakeKey(key)) {
    }
  }

  void CloseScreen(int status) override {
    Release();
    dos::Exit(static_cast<uint8_t>(status));
  }

  // Gives INT 1Bh its handler back.
  void Release() const { dos::SetVector(kBreakVector, oldBreak_); }

  void Wait(uint16_t ms) const {
    const uint32_t turns = uint32_t{ms} * turnsPerTenMs_ / 10;
    volatile uint16_t sink = 0;
    for (uint32_t i = 0; i < turns; ++i) sink = dos::BiosTicks();
    (void)sink;
  }

 private:
  // Counts the turns of Wait's loop in one BIOS tick, from one tick's edge to the next.
  void Calibrate() {
    const uint16_t first = dos::BiosTicks();
    while (dos::BiosTicks() == first) {
    }
    const uint16_t edge = dos::BiosTicks();
    uint32_t turns = 0;
    while (dos::BiosTicks() == edge) ++turns;
    turnsPerTenMs_ = turns * 100 / kTenthsOfMsPerTick;
  }

  dos::FarPointer oldBreak_;
  uint32_t turnsPerTenMs_ = 0;
};

BannerAd gAd;
// The board as the block gives it, every text set by the decoder; kept with the zeroed data
// rather than as a default board among the program's bytes.
union BoardStorage {
  constexpr BoardStorage() {}
  BannerBoard board;
} gStorage;
BannerBoard& gBoard = gStorage.board;
// The password as the environment or the block gives it; room for one character too many, so
// that a longer value is never taken for a showable one.
char gEnvironmentPassword[kBlockPasswordLength + 2];
char gBlockPassword[kBlockPasswordLength + 1];

// The board of the block, held to the ad's limits; a damaged block ends the program before the
// screen is touched.
void ReadBlock() {
  uint16_t length;
  const uint8_t* payload = dos::BoardPayload(boardfile::kBannerBlockKind, length);
  if (payload == nullptr || !DecodeBannerBoard(payload, length, gBoard, gBlockPassword))
    dos::RefuseDamagedBlock();
}

// BANNERAD_PASSWORD as on Linux: a value that is no showable password counts as unset, and
// then the block's default stands (the mask when it has none). Row 15 covers no report.
const char* Password() {
  if (dos::EnvironmentValue(kPasswordVariable, gEnvironmentPassword, sizeof gEnvironmentPassword) &&
      IsShowablePassword(gEnvironmentPassword))
    return gEnvironmentPassword;
  return gBlockPassword;
}

#ifdef BANNERAD_DUMP
constexpr uint16_t kDefaultFrames = 60;
#endif

// The program.
int Main() {
  ReadBlock();
  DosHost host;
  StartBannerAd(gAd, host, Password(), gBoard);
  uint16_t delayMs = 0;
#ifdef BANNERAD_DUMP
  const uint16_t frames = dos::CommandNumber(kDefaultFrames);
  for (uint16_t frame = 0; frame < frames; ++frame)
    if (!RunStep(gAd, delayMs)) break;
  host.Release();
  return dos::WriteTextScreen("CELLS.BIN") ? 0 : 3;
#else
  while (RunStep(gAd, delayMs)) host.Wait(delayMs);
  return 0;
#endif
}

}  // namespace

}  // namespace bannerad

int main() { return bannerad::Main(); }
