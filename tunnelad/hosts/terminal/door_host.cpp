#include "tunnelad/hosts/terminal/door_host.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "cli/exit_status.h"
#include "door/door_signals.h"
#include "door/session.h"
#include "door/standard_error.h"
#include "hostkit/key_buffer.h"
#include "hostkit/time_of_day.h"
#include "term/caller_keys.h"
#include "term/drawer.h"
#include "tunnelad/host.h"
#include "tunnelad/hosts/terminal/door_pace.h"
#include "tunnelad/hosts/terminal_frame.h"
#include "tunnelad/tests/support/kept_frame.h"
#include "tunnelad/tunnelad.h"

namespace tunnelad {

namespace {

constexpr const char* kProgram = "tunnelad";

using door::NowUs;

const char* DrawingName(term::Drawing d) {
  return d == term::Drawing::kSixel ? "sixel" : d == term::Drawing::kCells ? "cells" : "cp437";
}

class DoorHost final : public DisplayHost, door::SessionScreen {
 public:
  DoorHost(const door::LinePlan& plan, door::CallerLine& line, const DoorOptions& options)
      : plan_(plan), options_(options), session_(plan, line, options.bps, kProgram) {
    if (const char* trace = std::getenv("TUNNELAD_DOOR_TRACE"); trace != nullptr && *trace)
      traceFd_ = open(trace, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  }

  bool OpenScreen() override { return true; }
  void ReportFailure(const char* report) override {
    door::SayOnStandardError(std::string(kProgram) + ": " + report + "\n");
  }
  KeyString TakeKey() override {
    const KeyString key = keys_.Pop();
    if (key.length != 0)
      Trace("key %d step %llu\n", key.length == 1 ? key.bytes[0] : 256 + key.bytes[1],
            static_cast<unsigned long long>(steps_));
    return key;
  }
  TimeOfDay TimeNow() override { return hostkit::SystemTimeOfDay(); }
  void CloseScreen() override {}

  int Run(TunnelAd& ad, const TunnelBoard& board);

 private:
  void Setup();
  int End(door::SessionEnd end);
  void SendFrame(uint64_t refresh);

  // The session's side.
  void EndPicture(std::string& out) override { drawer_->End(out); }
  void RestartPicture(std::string& out) override {
    drawer_->Begin(out);
    drawer_->Invalidate();
    kept_.Forget();
  }
  void TakeInput(const std::string& bytes, int64_t nowUs) override {
    Trace("read %zu step %llu\n", bytes.size(), static_cast<unsigned long long>(steps_));
    callerKeys_.Take(bytes, nowUs, keys_);
  }
  int64_t WakeAtUs() const override { return callerKeys_.SettleAtUs(); }
  void Wake(int64_t nowUs) override { callerKeys_.Settle(nowUs, keys_); }

  template <class... Values>
  void Trace(const char* format, Values... values) {
    if (traceFd_ < 0) return;
    // One write a line, so that a reader of the trace never sees half of one.
    char line[160];
    int at = std::snprintf(line, sizeof line, "%lld ", static_cast<long long>(NowUs()));
    at += std::snprintf(line + at, sizeof line - static_cast<size_t>(at), format, values...);
    if (write(traceFd_, line, std::min(static_cast<size_t>(at), sizeof line - 1)) < 0) return;
  }

  const door::LinePlan plan_;
  const DoorOptions options_;
  door::Session session_;
  std::optional<term::Drawer> drawer_;
  KeptFrame kept_;
  TunnelAd* ad_ = nullptr;
  KeyBuffer keys_;
  uint64_t steps_ = 0;  // steps the ad has taken, for the trace: a key's delay in the ad's own time
  term::CallerKeys callerKeys_;
  std::string out_;
  int traceFd_ = -1;
};

int DoorHost::Run(TunnelAd& ad, const TunnelBoard& board) {
  ad_ = &ad;
  Setup();
  if (!StartTunnelAd(ad, *this, board)) return cli::kExitNoDisplay;
  DoorPace pace(NowUs());
  for (;;) {
    const door::SessionEnd end = session_.Serve(pace.StepDueUs(NowUs()));
    if (end != door::SessionEnd::kNone) return End(end);
    if (kept_.Waiting() && session_.Waiting() == 0)
      Trace("kept %llu\n", static_cast<unsigned long long>(kept_.Keep()));
    const int64_t now = NowUs();
    if (pace.StepDueUs(now) > now) continue;
    ++steps_;
    if (!RunStep(ad)) return End(door::SessionEnd::kNone);
    // The line is asked what still waits in it only at a pass's end, where a frame may go.
    const bool passEnded = ad.nextStep == PassStep::kTunnel;
    if (pace.StepTaken(now, passEnded, passEnded ? session_.Waiting() : 0))
      SendFrame(pace.Refresh());
  }
}

void DoorHost::Setup() {
  session_.Open(*this, {.keepsKeys = true, .breakEnds = true, .wholeFrames = false});
  term::TerminalFacts facts;
  facts.ansi = options_.ansi;
  facts.door = plan_.door;
  session_.TerminalSize(facts.givenColumns, facts.givenRows);
  facts.colorTerm = std::getenv("COLORTERM");
  facts.term = std::getenv("TERM");
  facts.localeUtf8 = door::LocaleAsksUtf8();
  facts.bps = options_.bps != 0 ? options_.bps : options_.lineBps;
  // A plain-text caller's terminal would show the query as text.
  if (options_.ansi && session_.HasInput())
    facts.answers = term::AskTerminal(session_, options_.bps, NowUs);
  // An answer still arriving is read on to its end as no key: the keys go nowhere.
  KeyBuffer answerKeys;
  callerKeys_.Take(session_.Answers(), NowUs(), answerKeys);
  session_.Ask(false);
  const term::DrawingChoice choice = ChooseDrawing(options_.render, facts);
  drawer_.emplace(choice.drawing, choice.shape);
  Trace("drawing %s %dx%d cell %dx%d colours %d utf8 %d scale %d area %dx%d\n",
        DrawingName(choice.drawing), choice.shape.columns, choice.shape.rows,
        choice.shape.cellWidth, choice.shape.cellHeight, static_cast<int>(choice.shape.colours),
        choice.shape.utf8 ? 1 : 0, drawer_->SixelScale(), choice.shape.areaWidth,
        choice.shape.areaHeight);
  out_.clear();
  drawer_->Begin(out_);
  session_.Queue(out_);
}

// A frame still on its way would hold the end back for as long as the line takes to carry it,
// seconds on a slow line: what is left of it is dropped, and the end sequence follows what the
// terminal has been sent so far.
int DoorHost::End(door::SessionEnd end) {
  session_.Cut(drawer_->Utf8());
  return session_.Finish(end);
}

void DoorHost::SendFrame(uint64_t refresh) {
  out_.clear();
  drawer_->Draw(TerminalFrame(ScreenPixels(), ScreenPalette()), out_);
  session_.Queue(out_);
  kept_.Queued(ScreenPixels(), ScreenPalette(), refresh);
  Trace("frame %llu bytes %zu speed %d direction %d\n", static_cast<unsigned long long>(refresh),
        out_.size(), static_cast<int>(ad_->control.speed),
        static_cast<int>(ad_->control.direction));
}

}  // namespace

int RunTunnelDoor(const door::LinePlan& plan, door::CallerLine& line, const DoorOptions& options,
                  const TunnelBoard& board) {
  static TunnelAd ad;
  static DoorHost host(plan, line, options);
  return host.Run(ad, board);
}

}  // namespace tunnelad
