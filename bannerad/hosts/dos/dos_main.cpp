// BANNERAD.COM: the banner ad on a DOS PC. The host takes the text mode as it finds it (any
// non-text mode becomes mode 3), reports the screen's size and the attribute under the cursor,
// catches Ctrl-Break on INT 1Bh and in the BIOS's keyboard intercept, takes Ctrl-C from the
// keyboard buffer and drops every other key, and lets each frame's delay pass in a busy wait
// calibrated against the BIOS tick; the console writes the cells into the text video buffer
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
// Set by the two handlers below, at interrupt time.
volatile uint8_t gBreakPending = 0;
// The keyboard's last two scan codes, the last in the low byte.
uint16_t gRecentScans = 0;
dos::FarPointer gOldIntercept;
void BreakHandler();
void KeyIntercept();
}

// The BIOS calls INT 1Bh from its keyboard interrupt when Ctrl-Break is pressed; DS may be
// anything then, so the flag is reached through CS.
//
// DOSBox's BIOS never does: for Ctrl+Pause it gets Pause's own codes (E1 1D 45) with Ctrl
// down, for Ctrl+ScrollLock 46h, and lets both pass. Every AT BIOS, DOSBox's too, hands each
// scan code to INT 15h function 4Fh before it acts on it, so the key is caught there: 46h
// (Scroll Lock, which is also what Ctrl+Pause sends on a real keyboard, after E0h) or 45h two
// codes after E1h (Pause; 45h alone is Num Lock), with a Ctrl key down (0040:0017h bit 2).
// The flags the BIOS called with go on to the handler before, unchanged.
asm(".text\n"
    "BreakHandler:\n\t"
    "movb $1, %cs:gBreakPending\n\t"
    "iretw\n"
    "KeyIntercept:\n\t"
    "pushfw\n\t"
    "cmpb $0x4F, %ah\n\t"
    "jne 3f\n\t"
    "pushw %ds\n\t"
    "pushw %ax\n\t"
    "cmpb $0x46, %al\n\t"
    "je 1f\n\t"
    "cmpb $0x45, %al\n\t"
    "jne 2f\n\t"
    "cmpb $0xE1, %cs:gRecentScans+1\n\t"
    "jne 2f\n"
    "1:\n\t"
    "pushw $0x40\n\t"
    "popw %ds\n\t"
    "testb $0x04, 0x17\n\t"
    "jz 2f\n\t"
    "movb $1, %cs:gBreakPending\n"
    "2:\n\t"
    "movb %cs:gRecentScans, %ah\n\t"
    "movw %ax, %cs:gRecentScans\n\t"
    "popw %ax\n\t"
    "popw %ds\n"
    "3:\n\t"
    "popfw\n\t"
    "ljmp *%cs:gOldIntercept\n");

namespace bannerad {

namespace {

constexpr uint8_t kBreakVector = 0x1B;
// The BIOS's system services, the keyboard intercept among them.
constexpr uint8_t kSystemVector = 0x15;
constexpr uint8_t kCtrlC = 0x03;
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
    Hook(kBreakVector, &BreakHandler, oldBreak_);
    Hook(kSystemVector, &KeyIntercept, gOldIntercept);
    return screen;
  }

  // DOSBox puts Ctrl+C into the keyboard buffer as 03h and goes no further, and the ad makes
  // no DOS call that would look for it: it is taken here, and every other key with it, so that
  // typed keys never fill the buffer.
  bool TakeBreakPress() override {
    uint16_t key;
    while (dos::TakeKey(key))
      if (dos::LowByte(key) == kCtrlC) gBreakPending = 1;
    // Read and cleared in one instruction: a break that lands between a read and a clear
    // would be lost.
    uint8_t pending = 0;
    asm volatile("xchgb %0, %1" : "+q"(pending), "+m"(gBreakPending));
    return pending != 0;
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

  // Gives INT 1Bh and INT 15h their handlers back.
  void Release() const {
    dos::SetVector(kBreakVector, oldBreak_);
    dos::SetVector(kSystemVector, gOldIntercept);
  }

  void Wait(uint16_t ms) const {
    const uint32_t turns = uint32_t{ms} * turnsPerTenMs_ / 10;
    volatile uint16_t sink = 0;
    for (uint32_t i = 0; i < turns; ++i) sink = dos::BiosTicks();
    (void)sink;
  }

 private:
  // The handler before is kept first: the intercept chains to it from its first call on.
  static void Hook(uint8_t vector, void (*handler)(), dos::FarPointer& before) {
    before = dos::GetVector(vector);
    dos::SetVector(vector, {dos::Near(reinterpret_cast<const void*>(handler)), dos::CodeSegment()});
  }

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
