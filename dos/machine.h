// The PC as a .COM program reaches it: software interrupts with their register values, the I/O
// ports, and memory outside the program's own segment. Both ads' DOS builds and the DOS test
// helper use this layer and nothing else of the machine. It is all inline assembler, since the
// compiler knows no segments.
//
// Segment registers: the program keeps DS = ES = SS = CS (the string instructions of the block
// copies rely on ES). FS is the ads' window on their video memory, loaded once and kept; other
// far memory is reached through ES or DS, each saved and put back around its use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos {

// Registers in and out of a software interrupt; flags comes back from the handler.
struct Registers {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  uint16_t flags = 0;
};

constexpr uint16_t kCarryFlag = 0x0001;
constexpr uint16_t kZeroFlag = 0x0040;

constexpr uint16_t High(uint8_t high, uint8_t low) {
  return static_cast<uint16_t>(high << 8 | low);
}
constexpr uint8_t HighByte(uint16_t v) { return static_cast<uint8_t>(v >> 8); }
constexpr uint8_t LowByte(uint16_t v) { return static_cast<uint8_t>(v); }

// Some BIOSes do not keep SI, DI or BP across their services, and some services hand back a
// pointer in ES:BP: SI and DI are given up, BP and ES are saved around the call.
template <uint8_t kVector>
inline Registers Interrupt(Registers r) {
  asm volatile(
      "pushl %%ebp\n\t"
      "pushw %%es\n\t"
      "int %[vector]\n\t"
      "popw %%es\n\t"
      "popl %%ebp\n\t"
      "pushfw\n\t"
      "popw %%si"
      : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "=S"(r.flags)
      : [vector] "i"(kVector)
      : "memory", "cc", "di");
  return r;
}

inline uint8_t InPort(uint16_t port) {
  uint8_t v;
  asm volatile("inb %w1, %0" : "=a"(v) : "Nd"(port));
  return v;
}

inline void OutPort(uint16_t port, uint8_t v) {
  asm volatile("outb %0, %w1" : : "a"(v), "Nd"(port));
}

// The video segment that PokeVideo and PeekVideo address.
inline void SetVideoSegment(uint16_t segment) { asm volatile("movw %w0, %%fs" : : "r"(segment)); }

inline void PokeVideo(uint16_t offset, uint8_t v) {
  asm volatile("movb %b1, %%fs:(%0)" : : "r"(uint32_t{offset}), "q"(v) : "memory");
}

inline uint8_t PeekVideo(uint16_t offset) {
  uint8_t v;
  asm volatile("movb %%fs:(%1), %b0" : "=q"(v) : "r"(uint32_t{offset}) : "memory");
  return v;
}

inline void FillFar(uint16_t segment, uint16_t offset, uint8_t v, uint16_t count) {
  asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep stosb\n\tpopw %%es"
               : "+D"(offset), "+c"(count)
               : "a"(v), "r"(segment)
               : "memory");
}

// count bytes from segment:offset into the program's own memory.
inline void CopyFromFar(void* to, uint16_t segment, uint16_t offset, uint16_t count) {
  asm volatile("pushw %%ds\n\tmovw %w3, %%ds\n\trep movsb\n\tpopw %%ds"
               : "+D"(to), "+S"(offset), "+c"(count)
               : "r"(segment)
               : "memory");
}

inline void CopyToFar(uint16_t segment, uint16_t offset, const void* from, uint16_t count) {
  asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep movsb\n\tpopw %%es"
               : "+D"(offset), "+S"(from), "+c"(count)
               : "r"(segment)
               : "memory");
}

// The same fill and copies four bytes a step, the last one to three bytes singly: a quarter of
// the steps on the 386's 32-bit bus and in an emulator's count alike, for the tunnel's screen.
// The byte-wise ones stay for the text ad, whose calibrated wait reads the tick through them.
inline void FillFarWide(uint16_t segment, uint16_t offset, uint8_t v, uint16_t count) {
  uint32_t four = 0x01010101u * v;
  uint32_t steps = count >> 2;
  uint32_t rest = count & 3u;
  asm volatile(
      "pushw %%es\n\tmovw %w4, %%es\n\trep stosl\n\tmovl %%edx, %%ecx\n\trep stosb\n\t"
      "popw %%es"
      : "+D"(offset), "+c"(steps), "+d"(rest)
      : "a"(four), "r"(segment)
      : "memory");
}

inline void CopyFromFarWide(void* to, uint16_t segment, uint16_t offset, uint16_t count) {
  uint32_t steps = count >> 2;
  uint32_t rest = count & 3u;
  asm volatile(
      "pushw %%ds\n\tmovw %w4, %%ds\n\trep movsl\n\tmovl %%edx, %%ecx\n\trep movsb\n\t"
      "popw %%ds"
      : "+D"(to), "+S"(offset), "+c"(steps), "+d"(rest)
      : "r"(segment)
      : "memory");
}

inline void CopyToFarWide(uint16_t segment, uint16_t offset, const void* from, uint16_t count) {
  uint32_t steps = count >> 2;
  uint32_t rest = count & 3u;
  asm volatile(
      "pushw %%es\n\tmovw %w4, %%es\n\trep movsl\n\tmovl %%edx, %%ecx\n\trep movsb\n\t"
      "popw %%es"
      : "+D"(offset), "+S"(from), "+c"(steps), "+d"(rest)
      : "r"(segment)
      : "memory");
}

// A copy inside one far segment toward lower offsets (a scroll up), so forward is safe.
inline void MoveDownFar(uint16_t segment, uint16_t to, uint16_t from, uint16_t count) {
  asm volatile(
      "pushw %%ds\n\tpushw %%es\n\tmovw %w3, %%ds\n\tmovw %w3, %%es\n\trep movsb\n\t"
      "popw %%es\n\tpopw %%ds"
      : "+D"(to), "+S"(from), "+c"(count)
      : "r"(segment)
      : "memory");
}

inline uint16_t PeekFarWord(uint16_t segment, uint16_t offset) {
  uint16_t v;
  CopyFromFar(&v, segment, offset, sizeof v);
  return v;
}

inline uint16_t CodeSegment() {
  uint16_t cs;
  asm("movw %%cs, %w0" : "=r"(cs));
  return cs;
}

inline uint16_t Near(const void* p) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

// An interrupt vector's handler.
struct FarPointer {
  uint16_t offset = 0;
  uint16_t segment = 0;
};

// DOS function 35h.
inline FarPointer GetVector(uint8_t vector) {
  FarPointer p;
  uint16_t ax = High(0x35, vector);
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %w1\n\tpopw %%es"
               : "+a"(ax), "=d"(p.segment), "=b"(p.offset)
               :
               : "memory", "cc");
  return p;
}

// DOS function 25h.
inline void SetVector(uint8_t vector, FarPointer handler) {
  asm volatile("pushw %%ds\n\tmovw %w2, %%ds\n\tint $0x21\n\tpopw %%ds"
               :
               : "a"(High(0x25, vector)), "d"(handler.offset), "r"(handler.segment)
               : "memory", "cc");
}

// Ends the process with the return code (DOS function 4Ch).
[[noreturn]] inline void Exit(uint8_t code) {
  Interrupt<0x21>({High(0x4C, code)});
  __builtin_unreachable();
}

// The BIOS tick count at 0040:006Ch, 18.2 a second.
inline uint16_t BiosTicks() { return PeekFarWord(0x40, 0x6C); }

// A key from the BIOS buffer if one waits (INT 16h functions 01h and 00h): the scan code and
// the character code; false when the buffer is empty.
inline bool TakeKey(uint16_t& key) {
  if (Interrupt<0x16>({High(0x01, 0)}).flags & kZeroFlag) return false;
  key = Interrupt<0x16>({High(0x00, 0)}).ax;
  return true;
}

// The video mode in force (INT 10h function 0Fh): the mode in AL, the columns in AH.
inline Registers VideoState() { return Interrupt<0x10>({High(0x0F, 0)}); }
inline uint8_t VideoMode() { return LowByte(VideoState().ax); }
inline void SetVideoMode(uint8_t mode) { Interrupt<0x10>({High(0x00, mode)}); }

// Writes count bytes from segment:offset to an open handle (DOS function 40h). False on a
// failure or a short write.
inline bool WriteFar(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count) {
  uint16_t ax = 0x4000;
  uint16_t flags;
  asm volatile("pushw %%ds\n\tmovw %w5, %%ds\n\tint $0x21\n\tpopw %%ds\n\tpushfw\n\tpopw %w1"
               : "+a"(ax), "=r"(flags)
               : "b"(handle), "c"(count), "d"(offset), "r"(segment)
               : "memory", "cc");
  return !(flags & kCarryFlag) && ax == count;
}

// Writes a whole file from far memory; false when it cannot be created or written.
struct FarBytes {
  uint16_t segment;
  uint16_t offset;
  uint16_t count;
};

inline bool WriteFile(const char* name, const FarBytes* parts, uint8_t partCount) {
  Registers r = Interrupt<0x21>({0x3C00, 0, 0, Near(name)});
  if (r.flags & kCarryFlag) return false;
  bool ok = true;
  for (uint8_t i = 0; i < partCount && ok; ++i)
    ok = WriteFar(r.ax, parts[i].segment, parts[i].offset, parts[i].count);
  Interrupt<0x21>({0x3E00, r.ax});
  return ok;
}

// A byte of far memory, through GS, which nothing else of the programs uses.
inline uint8_t PeekFarByte(uint16_t segment, uint16_t offset) {
  uint8_t v;
  asm volatile("movw %w1, %%gs\n\tmovb %%gs:(%2), %b0"
               : "=q"(v)
               : "r"(segment), "r"(uint32_t{offset})
               : "memory");
  return v;
}

// The value of the environment variable name (the block whose segment is at PSP offset 2Ch:
// NAME=VALUE strings, each ending in a NUL, then an empty one), NUL-terminated in value. False
// when the variable is not set; a value of capacity characters or more is cut there.
[[gnu::noinline]] inline bool EnvironmentValue(const char* name, char* value, uint16_t capacity) {
  const uint16_t segment = PeekFarWord(CodeSegment(), 0x2C);
  for (uint16_t offset = 0; PeekFarByte(segment, offset) != 0;) {
    uint16_t i = 0;
    while (name[i] != '\0' && PeekFarByte(segment, offset) == static_cast<uint8_t>(name[i])) {
      ++i;
      ++offset;
    }
    if (name[i] == '\0' && PeekFarByte(segment, offset) == '=') {
      uint16_t n = 0;
      for (uint8_t c; (c = PeekFarByte(segment, ++offset)) != 0 && n + 1 < capacity;)
        value[n++] = static_cast<char>(c);
      value[n] = '\0';
      return true;
    }
    while (PeekFarByte(segment, offset++) != 0) {
    }
  }
  return false;
}

// The command line's first number (the tail at PSP offset 80h), or fallback when there is none.
inline uint16_t CommandNumber(uint16_t fallback) {
  uint8_t tail[128];
  CopyFromFar(tail, CodeSegment(), 0x80, sizeof tail);
  uint16_t n = 0;
  bool any = false;
  for (uint8_t i = 1; i <= tail[0] && i < sizeof tail; ++i) {
    if (tail[i] >= '0' && tail[i] <= '9') {
      n = static_cast<uint16_t>(n * 10 + (tail[i] - '0'));
      any = true;
    } else if (any) {
      break;
    }
  }
  return any ? n : fallback;
}

}  // namespace dos
