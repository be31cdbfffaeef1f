#include "term/text_files.h"

#include <algorithm>
#include <cstdio>

#include "cp437/cp437.h"
#include "term/cell.h"
#include "term/colours.h"
#include "vga/vga.h"

namespace term {

namespace {

// A record field: text cut or padded with pad to width bytes.
void AppendField(std::string_view text, size_t width, char pad, std::string& out) {
  const std::string_view kept = text.substr(0, width);
  out += kept;
  out.append(width - kept.size(), pad);
}

// A little-endian number of bytes bytes, as the SAUCE record holds its numbers.
void AppendLittleEndian(uint32_t value, int bytes, std::string& out) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The record's TFlags: letter spacing (bits 1-2) 10b, the 9-pixel cells of the VGA's text
// mode; bit 0 clear, as the blink bit blinks and does not make a bright background; aspect
// ratio (bits 3-4) left unsaid.
constexpr uint32_t kNinePixelLetterSpacing = 0b10 << 1;

void AppendSauce(const TextScreen& screen, const SauceInfo& sauce, std::string& out) {
  const uint32_t artSize = static_cast<uint32_t>(out.size());
  out += '\x1a';  // end of the art; the record follows
  out += "SAUCE00";
  AppendField(sauce.title, 35, ' ', out);
  AppendField(sauce.author, 20, ' ', out);
  AppendField(sauce.group, 20, ' ', out);
  AppendField(sauce.date, 8, ' ', out);
  AppendLittleEndian(artSize, 4, out);
  AppendLittleEndian(1, 1, out);  // character data
  AppendLittleEndian(1, 1, out);  // ANSi
  AppendLittleEndian(static_cast<uint32_t>(screen.width), 2, out);
  AppendLittleEndian(static_cast<uint32_t>(screen.height), 2, out);
  AppendLittleEndian(0, 2, out);
  AppendLittleEndian(0, 2, out);
  AppendLittleEndian(0, 1, out);  // no comment block
  AppendLittleEndian(kNinePixelLetterSpacing, 1, out);
  AppendField("IBM VGA", 22, '\0', out);  // the font of the VGA's 80 x 25 text mode
}

}  // namespace

std::string CellsFile(const TextScreen& screen) {
  const size_t count = static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height) * 2;
  std::string out(reinterpret_cast<const char*>(screen.cells), count);
  out += static_cast<char>(screen.cursorColumn);
  out += static_cast<char>(screen.cursorRow);
  return out;
}

std::string AnsFile(const TextScreen& screen, const SauceInfo& sauce) {
  const int w = screen.width, h = screen.height;
  const uint8_t* cells = screen.cells;
  std::string out = "\x1b[0m";
  int pen = -1;
  for (int r = 0; r < h; ++r) {
    // Rows end in CR LF after their last visible cell, unless they fill the width: the viewer
    // wraps there by itself.
    int end = w;
    while (end > 0 && cells[(r * w + end - 1) * 2] == ' ' &&
           (cells[(r * w + end - 1) * 2 + 1] & vga::kBackgroundMask) == 0)
      --end;
    for (int c = 0; c < end; ++c) {
      const uint8_t code = cells[(r * w + c) * 2];
      const uint8_t attribute = cells[(r * w + c) * 2 + 1];
      if (attribute != pen) {
        pen = attribute;
        out += "\x1b[0;";
        if (attribute & vga::kBrightBit) out += "1;";
        if (attribute & vga::kBlinkBit) out += "5;";
        out += std::to_string(30 + AnsiColour(attribute)) + ";" +
               std::to_string(40 + AnsiColour(attribute >> 4)) + "m";
      }
      AppendCharacter(cp437::Cp437ToUnicode(code), Charset::kCp437, out);
    }
    if (end < w && r + 1 < h) out += "\r\n";
  }
  out += "\x1b[0m";
  AppendSauce(screen, sauce, out);
  return out;
}

std::string CastHeader(int width, int height) {
  return "{\"version\": 2, \"width\": " + std::to_string(width) +
         ", \"height\": " + std::to_string(height) + ", \"env\": {\"TERM\": \"xterm-256color\"}}\n";
}

void AppendCastOutput(uint64_t nowMs, std::string_view bytes, std::string& cast) {
  char time[32];
  std::snprintf(time, sizeof time, "[%llu.%03llu, \"o\", ",
                static_cast<unsigned long long>(nowMs / 1000),
                static_cast<unsigned long long>(nowMs % 1000));
  cast += time;
  AppendJsonString(bytes, cast);
  cast += "]\n";
}

void PacedCast::AppendOutput(uint64_t nowMs, std::string_view bytes, std::string& cast) {
  // Time counts in 1/bitsPerSecond milliseconds, in which a byte's 10 bits take 10000.
  constexpr uint64_t kByteTime = 10 * 1000;
  uint64_t arrival = std::max(free_, nowMs * bitsPerSecond_);
  size_t eventStart = 0;
  uint64_t eventMs = 0;
  for (size_t i = 0; i < bytes.size();) {
    // One character: a byte and the UTF-8 continuation bytes after it.
    size_t end = i + 1;
    while (end < bytes.size() && (static_cast<uint8_t>(bytes[end]) & 0xC0) == 0x80) ++end;
    arrival += (end - i) * kByteTime;
    const uint64_t ms = arrival / bitsPerSecond_;
    if (i > eventStart && ms != eventMs) {
      AppendCastOutput(eventMs, bytes.substr(eventStart, i - eventStart), cast);
      eventStart = i;
    }
    eventMs = ms;
    i = end;
  }
  if (bytes.size() > eventStart) AppendCastOutput(eventMs, bytes.substr(eventStart), cast);
  free_ = arrival;
}

void AppendJsonString(std::string_view text, std::string& out) {
  out += '"';
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

}  // namespace term
