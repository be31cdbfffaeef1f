#include "bannerad/hosts/terminal/door_host.h"

#include <algorithm>

#include "door/door_signals.h"
#include "term/ansi_writer.h"
#include "term/plain_writer.h"
#include "term/terminal_query.h"

namespace bannerad {

StartScreen DoorHost::OpenScreen() {
  StartScreen screen;
  int columns = 0;
  int rows = 0;
  session_.TerminalSize(columns, rows);
  width_ = columns > 0 && rows > 0 ? std::min(columns, 255) : kDefaultWidth;
  height_ = columns > 0 && rows > 0 ? std::min(rows, 255) : kDefaultHeight;
  screen.width = static_cast<uint8_t>(width_);
  screen.height = static_cast<uint8_t>(height_);
  // The terminal's own colours: light grey on its default background.
  screen.attribute = 0x07;
  // A signal while the terminal is asked ends the picture of this writer.
  NewWriter();
  // The answers are read as the caller's input; the keys after them are dropped (TakeInput).
  session_.Open(*this, {.keepsKeys = asks_, .breakEnds = false, .wholeFrames = true});
  if (asks_ && session_.HasInput()) {
    const term::TerminalAnswers answers = term::AskTerminal(session_, bps_, door::NowUs);
    session_.Ask(false);
    if (answers.utf8 == true) output_ = door::LineOutput::kUtf8;
    NewWriter();
  }
  return screen;
}

bool DoorHost::Present(uint16_t ms) {
  const int64_t deadline = door::NowUs() + int64_t{ms} * 1000;
  out_.clear();
  Update(out_);
  session_.Queue(out_);
  return session_.Serve(deadline) != door::SessionEnd::kTimeUp;
}

void DoorHost::EndPicture(std::string& out) {
  Update(out);
  writer_->Finish(out);
}

// A new writer knows nothing of the screen, so its first update clears it and sends every
// cell.
void DoorHost::RestartPicture(std::string& out) {
  NewWriter();
  Update(out);
}

void DoorHost::NewWriter() {
  if (output_ == door::LineOutput::kPlain) {
    writer_ = std::make_unique<term::PlainWriter>(width_, height_);
  } else {
    writer_ = std::make_unique<term::AnsiWriter>(
        width_, height_,
        output_ == door::LineOutput::kUtf8 ? term::Charset::kUtf8 : term::Charset::kCp437);
  }
}

void DoorHost::Update(std::string& out) {
  writer_->Update(ScreenCells(), CursorColumn(), CursorRow(), out);
}

}  // namespace bannerad
