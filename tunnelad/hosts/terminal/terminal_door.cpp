#include "tunnelad/hosts/terminal/terminal_door.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "cli/exit_status.h"
#include "door/door_signals.h"
#include "door/line_pacer.h"
#include "door/standard_error.h"
#include "tunnelad/host.h"
#include "tunnelad/hosts/common/time_of_day.h"
#include "tunnelad/hosts/drawing/drawer.h"
#include "tunnelad/hosts/key_buffer.h"
#include "tunnelad/hosts/terminal/caller_keys.h"
#include "tunnelad/hosts/terminal/door_pace.h"
#include "tunnelad/hosts/terminal/kept_frame.h"
#include "tunnelad/tunnelad.h"

namespace tunnelad {

namespace {

// The longest single wait: a signal that comes just before a wait is still seen this soon.
constexpr int64_t kMaxWaitUs = 250 * 1000;
// At the end, a line that takes no byte for this long is given up.
constexpr int64_t kDrainStallUs = 5 * 1000 * 1000;
constexpr char kTimeUpLine[] = "\r\nYour time is up.\r\n";
constexpr const char* kProgram = "tunnelad";

using door::breakPending;
using door::NowUs;
using door::quitSignal;
using door::repaintPending;
using door::stopPending;

const char* DrawingName(drawing::Drawing d) {
  return d == drawing::Drawing::kSixel   ? "sixel"
         : d == drawing::Drawing::kCells ? "cells"
                                         : "cp437";
}

class DoorHost final : public DisplayHost {
 public:
  DoorHost(const door::LinePlan& plan, door::CallerLine& line, const DoorOptions& options)
      : plan_(plan), line_(line), options_(options), pacer_(options.bps) {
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
  TimeOfDay TimeNow() override;
  void CloseScreen() override {}

  int Run(TunnelAd& ad, const TunnelBoard& board);

 private:
  enum class End : uint8_t { kNone, kEsc, kBreak, kTimeUp };

  void Setup();
  void Ask();
  End Serve(int64_t untilUs);
  void Drain();
  int Finish(End end);
  void ReadInput(int64_t nowUs);
  void SendFrame(uint64_t refresh);
  void Restart();
  void CheckSignals();
  [[noreturn]] void EndBySignal(int signal);
  [[noreturn]] void LineLost();
  bool SharedTerminal() const;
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
  door::CallerLine& line_;
  const DoorOptions options_;
  door::LinePacer pacer_;
  std::optional<drawing::Drawer> drawer_;
  KeptFrame kept_;
  TunnelAd* ad_ = nullptr;
  KeyBuffer keys_;
  uint64_t steps_ = 0;  // steps the ad has taken, for the trace: a key's delay in the ad's own time
  CallerKeys callerKeys_;
  std::string input_;
  std::string out_;
  std::optional<int64_t> timeUpUs_;
  bool asking_ = false;      // the terminal's answers are awaited: input is not keys
  bool draining_ = false;    // at the end: only what is queued counts
  bool inputEnded_ = false;  // the end of input came with a break still to end with
  bool ending_ = false;      // a signal's end is under way
  int traceFd_ = -1;
};

TimeOfDay DoorHost::TimeNow() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  tm local;
  localtime_r(&now.tv_sec, &local);
  // A leap second reads as the last second of its minute.
  const uint32_t seconds =
      static_cast<uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + std::min(local.tm_sec, 59));
  return TimeFromHundredths(seconds * 100 + static_cast<uint32_t>(now.tv_nsec / 10000000));
}

int DoorHost::Run(TunnelAd& ad, const TunnelBoard& board) {
  ad_ = &ad;
  Setup();
  if (!StartTunnelAd(ad, *this, board)) return cli::kExitNoDisplay;
  DoorPace pace(NowUs());
  for (;;) {
    const End end = Serve(pace.StepDueUs(NowUs()));
    if (end != End::kNone) return Finish(end);
    if (kept_.Waiting() && line_.Pending() + line_.Queued() == 0)
      Trace("kept %llu\n", static_cast<unsigned long long>(kept_.Keep()));
    const int64_t now = NowUs();
    if (pace.StepDueUs(now) > now) continue;
    ++steps_;
    if (!RunPassStep(ad)) return Finish(End::kEsc);
    // The line is asked what still waits in it only at a pass's end, where a frame may go.
    const bool passEnded = ad.nextStep == PassStep::kTunnel;
    if (pace.StepTaken(now, passEnded, passEnded ? line_.Pending() + line_.Queued() : 0))
      SendFrame(pace.Refresh());
  }
}

void DoorHost::Setup() {
  door::CatchDoorSignals();
  line_.KeepInput(input_);
  line_.TakeModes();
  if (plan_.secondsLeft) timeUpUs_ = NowUs() + *plan_.secondsLeft * 1000000;

  TerminalFacts facts;
  facts.ansi = options_.ansi;
  facts.door = plan_.door;
  facts.givenColumns = plan_.columns;
  facts.givenRows = plan_.rows;
  winsize size{};
  if (facts.givenColumns == 0 && SharedTerminal() &&
      ioctl(line_.OutputFd(), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    facts.givenColumns = size.ws_col;
    facts.givenRows = size.ws_row;
  }
  facts.colorTerm = std::getenv("COLORTERM");
  facts.term = std::getenv("TERM");
  facts.localeUtf8 = door::LocaleAsksUtf8();
  // A plain-text caller's terminal would show the query as text.
  if (options_.ansi && line_.InputFd() >= 0) {
    Ask();
    facts.answers = ParseAnswers(input_);
  }
  input_.clear();
  breakPending = 0;  // a 03h before the first picture does not count
  const DrawingChoice choice = ChooseDrawing(options_.render, facts);
  drawer_.emplace(choice.drawing, choice.shape);
  Trace("drawing %s %dx%d cell %dx%d colours %d utf8 %d scale %d\n", DrawingName(choice.drawing),
        choice.shape.columns, choice.shape.rows, choice.shape.cellWidth, choice.shape.cellHeight,
        static_cast<int>(choice.shape.colours), choice.shape.utf8 ? 1 : 0, drawer_->SixelScale());
  out_.clear();
  drawer_->Begin(out_);
  line_.Queue(out_);
}

void DoorHost::Ask() {
  asking_ = true;
  line_.Queue(QueryBytes());
  const int64_t deadline = NowUs() + kQueryTimeoutUs;
  while (NowUs() < deadline && !ParseAnswers(input_).answered)
    if (Serve(std::min(deadline, NowUs() + 10 * 1000)) == End::kTimeUp) break;
  asking_ = false;
}

DoorHost::End DoorHost::Serve(int64_t untilUs) {
  for (;;) {
    CheckSignals();
    const int64_t now = NowUs();
    if (!draining_ && !asking_ && breakPending != 0) return End::kBreak;
    if (!draining_ && timeUpUs_ && now >= *timeUpUs_) return End::kTimeUp;
    callerKeys_.Settle(now, keys_);
    bool blocked = false;
    if (line_.Pending() > 0) {
      const size_t allowed = pacer_.Allowed(now);
      if (allowed > 0) {
        size_t written = 0;
        const door::CallerLine::Written result = line_.WriteSome(allowed, written);
        if (result == door::CallerLine::Written::kGone) LineLost();
        if (written > 0) pacer_.Sent(written, now);
        blocked = result == door::CallerLine::Written::kWouldBlock;
        if (!blocked) continue;
      }
    } else if (draining_) {
      return End::kNone;
    }
    if (now >= untilUs) return End::kNone;
    int64_t waitUs = std::min({untilUs - now, kMaxWaitUs, callerKeys_.SettleAtUs() - now});
    if (timeUpUs_ && !draining_) waitUs = std::min(waitUs, *timeUpUs_ - now);
    if (line_.Pending() > 0 && !blocked) waitUs = std::min(waitUs, pacer_.ReadyUs() - now);
    if (line_.Wait(waitUs, !inputEnded_, blocked)) ReadInput(NowUs());
  }
}

void DoorHost::ReadInput(int64_t nowUs) {
  const door::CallerLine::Input input = line_.ReadInput();
  if (!input_.empty() && !asking_) {
    Trace("read %zu step %llu\n", input_.size(), static_cast<unsigned long long>(steps_));
    callerKeys_.Take(input_, nowUs, keys_);
    input_.clear();
  }
  if (input.breakByte && !asking_) breakPending = 1;
  if (!input.gone) return;
  if (breakPending == 0) LineLost();
  inputEnded_ = true;
}

void DoorHost::SendFrame(uint64_t refresh) {
  out_.clear();
  drawer_->Draw(drawing::Frame{ScreenPixels(), ScreenPalette()}, out_);
  line_.Queue(out_);
  kept_.Queued(ScreenPixels(), ScreenPalette(), refresh);
  Trace("frame %llu bytes %zu speed %d direction %d\n", static_cast<unsigned long long>(refresh),
        out_.size(), static_cast<int>(ad_->control.speed),
        static_cast<int>(ad_->control.direction));
}

void DoorHost::Drain() {
  draining_ = true;
  int64_t progressUs = NowUs();
  while (line_.Pending() > 0 && NowUs() - progressUs < kDrainStallUs) {
    const size_t before = line_.Pending();
    Serve(NowUs() + 20 * 1000);
    if (line_.Pending() < before) progressUs = NowUs();
  }
  draining_ = false;
}

int DoorHost::Finish(End end) {
  out_.clear();
  drawer_->End(out_);
  if (end == End::kTimeUp) out_ += kTimeUpLine;
  line_.Queue(out_);
  Drain();
  line_.RestoreModes();
  return end == End::kBreak ? cli::kExitBreak : cli::kExitOk;
}

// The terminal set up again and the whole picture sent with the next frame.
void DoorHost::Restart() {
  out_.clear();
  drawer_->Begin(out_);
  drawer_->Invalidate();
  line_.Queue(out_);
  kept_.Forget();
}

void DoorHost::CheckSignals() {
  if (const int signal = quitSignal; signal != 0 && !ending_) EndBySignal(signal);
  if (draining_) return;
  if (stopPending != 0) {
    stopPending = 0;
    out_.clear();
    drawer_->End(out_);
    line_.Queue(out_);
    Drain();
    line_.RestoreModes();
    door::StopAsSuspended();
    line_.TakeModes();
    repaintPending = 1;
  }
  if (repaintPending != 0) {
    repaintPending = 0;
    // Only a terminal shared with others can have lost the picture; a caller's line keeps it.
    if (SharedTerminal() && drawer_) Restart();
  }
}

// The terminal is put back as at every other end (where the host drains, the end of the
// picture is queued already), then the signal takes its usual course; a hang-up is the caller
// gone, unless what is left still goes out. What is left goes as fast as the line takes it:
// --bps only shows a slow line, and an end asked for is not to wait for it.
void DoorHost::EndBySignal(int signal) {
  ending_ = true;
  pacer_ = door::LinePacer();
  if (drawer_ && !draining_) {
    out_.clear();
    drawer_->End(out_);
    line_.Queue(out_);
  }
  Drain();
  if (signal == SIGHUP) LineLost();
  line_.RestoreModes();
  door::EndBySignal(signal);
}

// Nobody is left to show anything to: the modes go back and the program ends.
void DoorHost::LineLost() {
  line_.RestoreModes();
  door::SayOnStandardError(door::LineGoneLine(kProgram));
  std::_Exit(cli::kExitLineGone);
}

bool DoorHost::SharedTerminal() const {
  return (plan_.kind == door::LineKind::kTerminal || plan_.kind == door::LineKind::kStdio) &&
         isatty(line_.OutputFd());
}

}  // namespace

int RunTunnelDoor(const door::LinePlan& plan, door::CallerLine& line, const DoorOptions& options,
                  const TunnelBoard& board) {
  static TunnelAd ad;
  static DoorHost host(plan, line, options);
  return host.Run(ad, board);
}

}  // namespace tunnelad
