// DOSTEST.COM, the DOS tests' helper, one job a run, chosen by the command line's first letter:
//   F     writes FONT.BIN, the BIOS's 8 x 8 font (2,048 bytes, 8 a glyph, bit 7 leftmost)
//   M     writes MODE.BIN, one byte: the video mode in force
//   S     writes SCREEN.BIN, the text screen in the layout of bannerad-capture --cells
//   K n   stays resident and, n BIOS ticks later, puts Esc into the keyboard buffer
//   B n   stays resident and, n ticks later, does what the BIOS does on Ctrl-Break: a zero
//         key into the buffer, then INT 1Bh
//   P n m stays resident and times TUNNELAD's keyboard polls (INT 16h function 01h, one a pass):
//         the BIOS tick count at poll n and at poll n + m, then Esc into the keyboard buffer
//   Q n m the same for BANNERAD's marquee frames, each of which ends with the cursor put after
//         the window's last column (INT 10h function 02h, row 18, column 52); then Ctrl-Break
//   T     writes PACE.BIN, the two tick counts the last P or Q noted (4 bytes each)
// The resident jobs stand in for a person at the keyboard, which a headless DOSBox has not. The
// timing jobs keep their tick counts in the BIOS's inter-application area (0040:00F0h), where
// the next run of DOSTEST finds them.
#include "dos/machine.h"
#include "dos/text_screen.h"

extern "C" {
volatile uint16_t gCountdown = 0;  // ticks until the key; 0 once it has been sent
volatile uint8_t gBreak = 0;       // Ctrl-Break instead of Esc
extern char __bss_end[];
void TimerHook();
// The timing jobs' hook: calls of function gPaceFunction, with DX gPaceDx unless that is FFFFh,
// counted; the tick count noted at call gPaceFirst and gPaceLast, and after the last the key.
volatile uint8_t gPaceFunction = 0;
volatile uint16_t gPaceDx = 0xFFFF;
volatile uint16_t gPaceCount = 0;
volatile uint16_t gPaceFirst = 0;
volatile uint16_t gPaceLast = 0;
volatile uint16_t gPaceOld[2] = {};  // the hooked vector's handler, offset then segment
void PaceHook();
}

// Hooked on INT 1Ch, which the BIOS timer interrupt calls 18.2 times a second; DS may be
// anything then, so the flags are reached through CS.
asm(".text\n"
    "TimerHook:\n\t"
    "cmpw $0, %cs:gCountdown\n\t"
    "je 1f\n\t"
    "decw %cs:gCountdown\n\t"
    "jne 1f\n\t"
    "pushw %ax\n\t"
    "pushw %cx\n\t"
    "movb $0x05, %ah\n\t"
    "movw $0x011B, %cx\n\t"
    "cmpb $0, %cs:gBreak\n\t"
    "je 2f\n\t"
    "xorw %cx, %cx\n\t"
    "int $0x16\n\t"
    "int $0x1B\n\t"
    "jmp 3f\n"
    "2:\n\t"
    "int $0x16\n"
    "3:\n\t"
    "popw %cx\n\t"
    "popw %ax\n"
    "1:\n\t"
    "iretw\n");

// Any other call goes straight on to the handler it replaced. The key is put in through INT 16h
// and the break raised as TimerHook does, before the counted call itself goes on.
asm(".text\n"
    "PaceHook:\n\t"
    "cmpb %ah, %cs:gPaceFunction\n\t"
    "jne 9f\n\t"
    "cmpw $0xFFFF, %cs:gPaceDx\n\t"
    "je 1f\n\t"
    "cmpw %dx, %cs:gPaceDx\n\t"
    "jne 9f\n"
    "1:\n\t"
    "incw %cs:gPaceCount\n\t"
    "pushw %ds\n\t"
    "pushl %eax\n\t"
    "pushl %ebx\n\t"
    "pushw %cx\n\t"
    "movw $0x40, %ax\n\t"
    "movw %ax, %ds\n\t"
    "movl 0x6C, %ebx\n\t"
    "movw %cs:gPaceCount, %ax\n\t"
    "cmpw %cs:gPaceFirst, %ax\n\t"
    "jne 2f\n\t"
    "movl %ebx, 0xF0\n"
    "2:\n\t"
    "cmpw %cs:gPaceLast, %ax\n\t"
    "jne 8f\n\t"
    "movl %ebx, 0xF4\n\t"
    "movb $0x05, %ah\n\t"
    "movw $0x011B, %cx\n\t"
    "cmpb $0, %cs:gBreak\n\t"
    "je 3f\n\t"
    "xorw %cx, %cx\n\t"
    "int $0x16\n\t"
    "int $0x1B\n\t"
    "jmp 8f\n"
    "3:\n\t"
    "int $0x16\n"
    "8:\n\t"
    "popw %cx\n\t"
    "popl %ebx\n\t"
    "popl %eax\n\t"
    "popw %ds\n"
    "9:\n\t"
    "ljmpw *%cs:gPaceOld\n");

namespace {

constexpr uint16_t kGlyphBytes = 8;
constexpr uint16_t kHalfFontBytes = 128 * kGlyphBytes;
constexpr uint8_t kTimerVector = 0x1C;
constexpr uint16_t kBiosData = 0x40;
constexpr uint16_t kPaceTicks = 0xF0;     // the inter-application area, 16 bytes
constexpr uint16_t kMarqueeEnd = 0x1133;  // row 18, column 52, 0-based in DH and DL

// Where the BIOS keeps one half of its 8 x 8 font (INT 10h function 1130h, BH 3 for codes
// 0..127, BH 4 for 128..255), as ES:BP.
dos::FarPointer FontHalf(uint8_t which) {
  dos::FarPointer p;
  asm volatile(
      "pushw %%es\n\tpushl %%ebp\n\tint $0x10\n\tmovw %%es, %w0\n\tmovw %%bp, %w1\n\t"
      "popl %%ebp\n\tpopw %%es"
      : "=S"(p.segment), "=D"(p.offset)
      : "a"(0x1130), "b"(dos::High(which, 0))
      : "cx", "dx", "memory", "cc");
  return p;
}

bool WriteFont() {
  const dos::FarPointer low = FontHalf(3);
  const dos::FarPointer high = FontHalf(4);
  const dos::FarBytes parts[] = {{low.segment, low.offset, kHalfFontBytes},
                                 {high.segment, high.offset, kHalfFontBytes}};
  return dos::WriteFile("FONT.BIN", parts, 2);
}

bool WriteMode() {
  const uint8_t mode = dos::VideoMode();
  const dos::FarBytes parts[] = {{dos::CodeSegment(), dos::Near(&mode), 1}};
  return dos::WriteFile("MODE.BIN", parts, 1);
}

[[noreturn]] void Resident(uint8_t vector, void (*hook)()) {
  dos::SetVector(vector, {dos::Near(reinterpret_cast<const void*>(hook)), dos::CodeSegment()});
  // Everything up to the end of .bss, counted from the program segment prefix, in paragraphs.
  const uint16_t paragraphs = static_cast<uint16_t>((dos::Near(__bss_end) + 15) / 16);
  dos::Interrupt<0x21>({0x3100, 0, 0, paragraphs});
  __builtin_unreachable();
}

[[noreturn]] void StayResident(uint16_t ticks, bool ctrlBreak) {
  gBreak = ctrlBreak ? 1 : 0;
  gCountdown = ticks == 0 ? 1 : ticks;
  Resident(kTimerVector, &TimerHook);
}

// The command line's numbers after the job's letter, as CommandNumber reads the first.
void CommandNumbers(uint16_t& first, uint16_t& second) {
  uint8_t tail[128];
  dos::CopyFromFar(tail, dos::CodeSegment(), 0x80, sizeof tail);
  uint16_t* numbers[] = {&first, &second};
  uint8_t found = 0;
  bool inNumber = false;
  for (uint8_t i = 1; i <= tail[0] && i < sizeof tail && found < 2; ++i) {
    if (tail[i] >= '0' && tail[i] <= '9') {
      if (!inNumber) *numbers[found] = 0;
      *numbers[found] = static_cast<uint16_t>(*numbers[found] * 10 + (tail[i] - '0'));
      inNumber = true;
    } else if (inNumber) {
      inNumber = false;
      ++found;
    }
  }
}

[[noreturn]] void TimeCalls(uint8_t vector, uint8_t function, uint16_t dx, bool ctrlBreak) {
  uint16_t first = 10;
  uint16_t span = 350;
  CommandNumbers(first, span);
  gPaceFunction = function;
  gPaceDx = dx;
  gPaceFirst = first == 0 ? 1 : first;
  gPaceLast = static_cast<uint16_t>(gPaceFirst + span);
  gBreak = ctrlBreak ? 1 : 0;
  const dos::FarPointer old = dos::GetVector(vector);
  gPaceOld[0] = old.offset;
  gPaceOld[1] = old.segment;
  const uint32_t none = 0;
  dos::CopyToFar(kBiosData, kPaceTicks, &none, sizeof none);
  dos::CopyToFar(kBiosData, kPaceTicks + 4, &none, sizeof none);
  Resident(vector, &PaceHook);
}

bool WritePace() {
  const dos::FarBytes parts[] = {{kBiosData, kPaceTicks, 8}};
  return dos::WriteFile("PACE.BIN", parts, 1);
}

uint8_t Job() {
  uint8_t tail[128];
  dos::CopyFromFar(tail, dos::CodeSegment(), 0x80, sizeof tail);
  for (uint8_t i = 1; i <= tail[0] && i < sizeof tail; ++i)
    if (tail[i] != ' ') return tail[i];
  return 0;
}

}  // namespace

int main() {
  switch (Job()) {
    case 'F':
      return WriteFont() ? 0 : 1;
    case 'M':
      return WriteMode() ? 0 : 1;
    case 'S':
      return dos::WriteTextScreen("SCREEN.BIN") ? 0 : 1;
    case 'K':
      StayResident(dos::CommandNumber(1), false);
    case 'B':
      StayResident(dos::CommandNumber(1), true);
    case 'P':
      TimeCalls(0x16, 0x01, 0xFFFF, false);
    case 'Q':
      TimeCalls(0x10, 0x02, kMarqueeEnd, true);
    case 'T':
      return WritePace() ? 0 : 1;
    default:
      return 2;
  }
}
