// TUNNELAD.COM: the tunnel ad on a DOS PC with a VGA. The host checks for the adapter, sets
// mode 13h, waits for the retrace on the input status register, takes keys from the BIOS and
// the time from DOS, and puts the start-up mode back at the end; the display draws on the VGA
// (dos/vga_store.cpp). Built with TUNNELAD_DUMP it is TUNDUMP.COM, the test build: it runs the
// number of passes given on its command line, writes the screen to FRAME.BIN (the layout of
// tunnelad-capture --raw) and returns to the text mode. The board is the one in the program's
// board block (built_in_block.cpp), which the board tool fills.
#include "cli/exit_status.h"
#include "dos/board_block.h"
#include "dos/machine.h"
#include "tunnelad/board_block.h"
#include "tunnelad/host.h"
#include "tunnelad/tunnelad.h"

namespace tunnelad {
namespace {

constexpr uint16_t kInputStatus = 0x3DA;
constexpr uint8_t kVerticalRetrace = 0x08;
constexpr uint8_t kGraphicsMode = 0x13;               // 320 x 200 x 256
constexpr uint8_t kVgaDisplayCodes[] = {0x07, 0x08};  // VGA with a mono or a colour monitor
constexpr uint16_t kFailurePauseTicks = 18;           // about a second before the key is awaited

void WriteConsole(const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text == '\n') dos::Interrupt<0x21>({dos::High(0x02, 0), 0, 0, '\r'});
    dos::Interrupt<0x21>({dos::High(0x02, 0), 0, 0, static_cast<uint8_t>(*text)});
  }
}

class DosHost final : public DisplayHost {
 public:
  DosHost() : startMode_(dos::VideoMode()) {}

  bool OpenScreen() override {
    // The display combination service answers only on a VGA (or its successors).
    dos::Registers r = dos::Interrupt<0x10>({0x1A00});
    if (dos::LowByte(r.ax) != 0x1A) return false;
    const uint8_t active = dos::LowByte(r.bx);
    if (active != kVgaDisplayCodes[0] && active != kVgaDisplayCodes[1]) return false;
    dos::SetVideoMode(kGraphicsMode);
    return true;
  }

  void ReportFailure(const char* report) override {
    WriteConsole(report);
    const uint16_t start = dos::BiosTicks();
    while (static_cast<uint16_t>(dos::BiosTicks() - start) < kFailurePauseTicks) {
    }
    uint16_t key;
    while (dos::TakeKey(key)) {
    }
    dos::Interrupt<0x16>({dos::High(0x00, 0)});
  }

  KeyString TakeKey() override {
    uint16_t key;
    if (!dos::TakeKey(key)) return {};
    const uint8_t code = dos::LowByte(key);
    return code == 0 ? ScanKey(dos::HighByte(key)) : CharKey(code);
  }

  TimeOfDay TimeNow() override {
    dos::Registers r = dos::Interrupt<0x21>({dos::High(0x2C, 0)});
    return {dos::HighByte(r.cx), dos::LowByte(r.cx), dos::HighByte(r.dx), dos::LowByte(r.dx)};
  }

  void CloseScreen() override {
    RestoreMode();
#ifndef TUNNELAD_DUMP
    dos::Exit(cli::kExitOk);
#endif
  }

  // The screen shows itself: the wait alone is left, on the input status register.
  static void AwaitRetrace() {
    while (!(dos::InPort(kInputStatus) & kVerticalRetrace)) {
    }
  }

  void RestoreMode() const {
    if (dos::VideoMode() != startMode_) dos::SetVideoMode(startMode_);
  }

 private:
  uint8_t startMode_;
};

TunnelAd gAd;
TunnelBoard gBoard;
TunnelBlockMessages gMessages;

// The board of the block, held to the ad's limits; a damaged block ends the program before the
// screen is touched.
const TunnelBoard& BlockBoard() {
  uint16_t length;
  const uint8_t* payload = dos::BoardPayload(boardfile::kTunnelBlockKind, length);
  if (payload == nullptr || !DecodeTunnelBoard(payload, length, gBoard, gMessages))
    dos::RefuseDamagedBlock();
  return gBoard;
}

#ifdef TUNNELAD_DUMP
constexpr uint16_t kDacReadIndex = 0x3C7;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint16_t kDefaultPasses = 100;
uint8_t gPalette[kPaletteEntries * 3];

// The frame buffer row by row, then the DAC's 256 entries as it reads them back.
bool WriteFrame() {
  dos::OutPort(kDacReadIndex, 0);
  for (uint8_t& component : gPalette) component = dos::InPort(kDacData);
  const dos::FarBytes parts[] = {{0xA000, 0, static_cast<uint16_t>(kScreenPixels)},
                                 {dos::CodeSegment(), dos::Near(gPalette), sizeof gPalette}};
  return dos::WriteFile("FRAME.BIN", parts, 2);
}
#endif

}  // namespace
}  // namespace tunnelad

int main() {
  using namespace tunnelad;
  const TunnelBoard& board = BlockBoard();
  DosHost host;
#ifdef TUNNELAD_DUMP
  const uint16_t passes = dos::CommandNumber(kDefaultPasses);
  if (!StartTunnelAd(gAd, host, board)) return cli::kExitNoDisplay;
  for (uint16_t pass = 0; pass < passes; ++pass)
    if (!RunBlockingPass(gAd, DosHost::AwaitRetrace)) break;
  const bool written = WriteFrame();
  host.RestoreMode();
  return written ? cli::kExitOk : cli::kExitDumpFailed;
#else
  return RunBlocking(gAd, host, board, DosHost::AwaitRetrace);
#endif
}
