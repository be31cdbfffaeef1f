// The terminal and door host of the banner ad: an adapter of the caller's session
// (door/session.h) that hands it each frame's update of the screen.
//
// The screen is the terminal's size at start (80 x 25 on a line that is no terminal, or the
// size a CHAIN.TXT gives), its default background stands for the black the ad finds. Ctrl-C
// stands for Ctrl-Break: its signal only sets the break flag, and so does a 03h byte from a
// door's caller; the ad asks for it after each frame. Each frame's update goes out whole, at
// the line's pace, while the frame's delay passes.
//
// A door's caller whose drop file says ANSI, where no character set was chosen on the command
// line, has its terminal asked the tunnel door's question first (term/terminal_query.h): UTF-8
// where it says so, else code page 437, as for a terminal that answers nothing within the
// wait. Answers that come later fall among the typed keys, which are dropped.
//
// At every end the modes of a terminal go
// back and the screen stays as drawn; after a suspend and a resize the whole screen is
// painted again from the cells. Every other signal that would end the program ends it by that
// signal once the colours and the modes are back, SIGHUP with cli::kExitLineGone. The screen
// keeps the size it had at start.
//
// Does not: read the caller's keys (only the break counts, and typed keys are dropped), skip a
// frame (each update goes out whole), or follow a resize with a screen of another size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "bannerad/host.h"
#include "door/caller_line.h"
#include "door/line_plan.h"
#include "door/session.h"
#include "term/screen_writer.h"

namespace bannerad {

class DoorHost final : public ConsoleHost, door::SessionScreen {
 public:
  // asks: the terminal may be asked its characters (a drop file's caller, no --utf8 or
  // --cp437); only a door whose plan sends code page 437 asks.
  DoorHost(const door::LinePlan& plan, door::CallerLine& line, uint32_t bps, bool asks)
      : plan_(plan),
        line_(line),
        session_(plan, line, bps, "bannerad"),
        bps_(bps),
        asks_(asks && plan.door && plan.output == door::LineOutput::kCp437),
        output_(plan.output) {}

  StartScreen OpenScreen() override;
  bool TakeBreakPress() override { return session_.TakeBreak(); }
  void DropTypedKeys() override { line_.DropInput(); }
  void CloseScreen(int) override { session_.Finish(door::SessionEnd::kNone); }

  // After every frame: the screen's update goes out while the frame's delay passes. False
  // once the caller's time is up.
  bool Present(uint16_t ms);
  // The caller's time is used up: the screen as drawn, the colours back, and a line that says
  // so. Returns the program's status.
  int EndTimeUp() { return session_.Finish(door::SessionEnd::kTimeUp); }

 private:
  // The screen on a line that is no terminal.
  static constexpr int kDefaultWidth = 80;
  static constexpr int kDefaultHeight = 25;

  void EndPicture(std::string& out) override;
  void RestartPicture(std::string& out) override;
  void NewWriter();
  void Update(std::string& out);

  const door::LinePlan plan_;
  door::CallerLine& line_;
  door::Session session_;
  const uint32_t bps_;
  const bool asks_;
  door::LineOutput output_;  // the plan's, or UTF-8 where the terminal answered so
  std::unique_ptr<term::ScreenWriter> writer_;
  std::string out_;
  int width_ = kDefaultWidth;
  int height_ = kDefaultHeight;
};

}  // namespace bannerad
