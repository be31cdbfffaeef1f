// The Windows console as the caller's screen (line_port.h): its modes taken for the door's run
// and given back after it, virtual-terminal output in code page 437 or UTF-8, and its size.
// Winsock first: windows.h would bring in the old one.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include "door/line_port.h"

namespace door {

bool SystemCharsetIsUtf8() { return GetConsoleOutputCP() == CP_UTF8; }

void LinePort::TakeModes() {
  if (kind_ == LineKind::kTelnet) return;
  if (!found_) {
    found_ = true;
    if (consoleInput_) GetConsoleMode(input_, &inputMode_);
    if (consoleOutput_) {
      GetConsoleMode(output_, &outputMode_);
      outputCodePage_ = GetConsoleOutputCP();
      CONSOLE_SCREEN_BUFFER_INFO info{};
      if (GetConsoleScreenBufferInfo(output_, &info)) attributes_ = info.wAttributes;
    }
  }
  if (consoleInput_ && kind_ == LineKind::kTerminal) {
    // Keys as typed, neither echoed nor edited; Ctrl-C and Ctrl-Break stay the control
    // handler's.
    SetConsoleMode(input_, (inputMode_ & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                             ENABLE_VIRTUAL_TERMINAL_INPUT)) |
                               ENABLE_PROCESSED_INPUT);
  }
  if (consoleOutput_) {
    SetConsoleMode(output_,
                   outputMode_ | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    SetConsoleOutputCP(utf8_ ? CP_UTF8 : 437);
  }
  taken_ = true;
}

void LinePort::RestoreModes() {
  if (!taken_) return;
  if (consoleInput_ && kind_ == LineKind::kTerminal) SetConsoleMode(input_, inputMode_);
  if (consoleOutput_) {
    SetConsoleMode(output_, outputMode_);
    SetConsoleOutputCP(outputCodePage_);
    SetConsoleTextAttribute(output_, attributes_);
  }
  taken_ = false;
}

void LinePort::DropTerminalInput() {
  if (consoleInput_) FlushConsoleInputBuffer(input_);
}

bool LinePort::SharedTerminal() const {
  return (kind_ == LineKind::kTerminal || kind_ == LineKind::kStdio) && consoleOutput_;
}

bool LinePort::TerminalSize(int& columns, int& rows) const {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!SharedTerminal() || !GetConsoleScreenBufferInfo(output_, &info)) return false;
  columns = info.srWindow.Right - info.srWindow.Left + 1;
  rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  return columns > 0 && rows > 0;
}

}  // namespace door
