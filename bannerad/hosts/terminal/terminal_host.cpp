// bannerad: the banner ad in the terminal it is started in, or as a bulletin board's door: on
// standard input and output, on a telnet socket or a serial line the board hands over and
// names in its drop file (--dropfile). caller_line.h tells the lines apart, line_plan.h how
// the command line and the drop file choose one, drop_file.h how the files are read.
//
// The screen is the terminal's size at start (80 x 25 on a line that is no terminal, or the
// size a CHAIN.TXT gives), its default background stands for the black the ad finds. Ctrl-C
// stands for Ctrl-Break: its signal only sets the break flag, and so does a 03h byte from a
// door's caller. The host waits in poll() only, with the caller's input in the same wait as
// the frame's delay and the paced output (--bps), so that the end of the call (end of input,
// a hang-up, a reset, a failed write) ends the ad within a moment, with cli::kExitLineGone; when
// the caller's time is used up, the ad ends with status 0 and says so. At every end the modes
// of a terminal go back and the screen stays as drawn. A suspend (SIGTSTP) gives the terminal
// back before the program stops, and on SIGCONT the ad takes it over again; then, and after
// every SIGWINCH, the whole screen is painted again from the cells. The screen keeps the size
// it had at start. Arguments it does not know are ignored, as a door may be given some of the
// BBS's own.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "cli/exit_status.h"
#include "bannerad/ansi/ansi_writer.h"
#include "bannerad/ansi/plain_writer.h"
#include "bannerad/bannerad.h"
#include "boardfile/banner_board_file.h"
#include "cli/arguments.h"
#include "bannerad/host.h"
#include "bannerad/hosts/password_setting.h"
#include "bannerad/hosts/terminal/caller_line.h"
#include "bannerad/hosts/terminal/drop_file.h"
#include "bannerad/hosts/terminal/line_pacer.h"
#include "bannerad/hosts/terminal/line_plan.h"
#include "bannerad/infoscreen.h"

namespace bannerad {

namespace {

constexpr int kDefaultWidth = 80;
constexpr int kDefaultHeight = 25;
// The caller is gone: end of input, hang-up, a reset or closed socket, a failed write.
constexpr uint32_t kMaxMinutes = 24 * 60;
constexpr uint32_t kMinBps = 10;
constexpr uint32_t kMaxBps = 100000000;
// The longest single wait: a signal that comes just before a wait is still seen this soon.
constexpr int64_t kMaxWaitUs = 250 * 1000;
// At the end, a line that takes no byte for this long is given up.
constexpr int64_t kDrainStallUs = 5 * 1000 * 1000;
constexpr const char kTimeUpLine[] = "\r\nYour time is up.\r\n";

volatile sig_atomic_t breakPending = 0;
volatile sig_atomic_t quitSignal = 0;
volatile sig_atomic_t stopPending = 0;
volatile sig_atomic_t repaintPending = 0;

void OnInterrupt(int) { breakPending = 1; }
void OnQuit(int signal) { quitSignal = signal; }
void OnStop(int) { stopPending = 1; }
void OnRepaint(int) { repaintPending = 1; }

int64_t NowUs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// One line on standard error, in one write; a standard error that is gone is no reason to stop.
void SayOnStandardError(const std::string& line) {
  if (write(STDERR_FILENO, line.data(), line.size()) < 0) {
  }
}

class TerminalHost final : public ConsoleHost {
 public:
  TerminalHost(const LinePlan& plan, CallerLine& line, uint32_t bps)
      : plan_(plan), line_(line), pacer_(bps) {}

  StartScreen OpenScreen() override {
    StartScreen screen;
    screen.width = kDefaultWidth;
    screen.height = kDefaultHeight;
    winsize size{};
    if (plan_.columns > 0 && plan_.rows > 0) {
      screen.width = static_cast<uint8_t>(plan_.columns);
      screen.height = static_cast<uint8_t>(plan_.rows);
    } else if (SharedTerminal() && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
               size.ws_col > 0 && size.ws_row > 0) {
      screen.width = static_cast<uint8_t>(size.ws_col > 255 ? 255 : size.ws_col);
      screen.height = static_cast<uint8_t>(size.ws_row > 255 ? 255 : size.ws_row);
    }
    // The terminal's own colours: light grey on its default background.
    screen.attribute = 0x07;
    width_ = screen.width;
    height_ = screen.height;
    NewWriter();
    if (plan_.secondsLeft) timeUpUs_ = NowUs() + *plan_.secondsLeft * 1000000;

    InstallSignals();
    line_.TakeModes();
    return screen;
  }

  // After every frame: the screen goes out, paced, while the frame's delay passes; the
  // caller's input, the signals and the time left are watched all the while. False once the
  // caller's time is up.
  bool Present(uint16_t ms) {
    // The input ended with a break that did not count (it came before the start): no caller.
    if (inputEnded_ && breakPending == 0) LineLost();
    const int64_t deadline = NowUs() + int64_t{ms} * 1000;
    Send(false);
    return Pump(deadline, false);
  }

  bool TakeBreakPress() override {
    ReadInput();
    const bool pending = breakPending != 0;
    breakPending = 0;
    return pending;
  }

  void DropTypedKeys() override { line_.DropInput(); }

  void CloseScreen(int) override {
    Send(true);
    Pump(NowUs(), true);
    line_.RestoreModes();
  }

  // The caller's time is used up: the screen as drawn, the colours back, and a line that says so.
  int EndTimeUp() {
    Send(true);
    line_.Queue(kTimeUpLine);
    Pump(NowUs(), true);
    line_.RestoreModes();
    return 0;
  }

 private:
  void NewWriter() {
    if (plan_.output == LineOutput::kPlain) {
      writer_ = std::make_unique<PlainWriter>(width_, height_);
    } else {
      writer_ = std::make_unique<AnsiWriter>(
          width_, height_, plan_.output == LineOutput::kUtf8 ? Charset::kUtf8 : Charset::kCp437);
    }
  }

  bool SharedTerminal() const {
    return (plan_.kind == LineKind::kTerminal || plan_.kind == LineKind::kStdio) &&
           isatty(line_.OutputFd());
  }

  // Without SA_RESTART, so that a signal cuts a wait short and is seen at once.
  static void Catch(int signal, void (*handler)(int)) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = handler;
    sigaction(signal, &action, nullptr);
  }

  void InstallSignals() {
    Catch(SIGINT, OnInterrupt);
    Catch(SIGHUP, OnQuit);
    Catch(SIGTERM, OnQuit);
    Catch(SIGTSTP, OnStop);
    Catch(SIGCONT, OnRepaint);
    Catch(SIGWINCH, OnRepaint);
    // A dropped line shows as a failed write instead.
    Catch(SIGPIPE, SIG_IGN);
  }

  // The update of the screen, queued for the line.
  void Send(bool finish) {
    out_.clear();
    writer_->Update(ScreenCells(), CursorColumn(), CursorRow(), out_);
    if (finish) writer_->Finish(out_);
    line_.Queue(out_);
  }

  // A 03h that came in before the end of input is still the caller's Ctrl-Break: the ad shows
  // "^C" on the line if it can (a pipe's far end may still read) and ends with the break's
  // status; writes to a line that is gone end it as the caller gone instead. Either way the
  // end comes within the next frame, and the spent input is no longer polled.
  void ReadInput() {
    if (inputEnded_) return;
    const CallerLine::Input input = line_.ReadInput();
    if (input.breakByte) breakPending = 1;
    if (!input.gone) return;
    if (breakPending == 0) LineLost();
    inputEnded_ = true;
  }

  // Sends what is queued at the line's pace and waits until deadlineUs has passed too. While
  // draining (at the end) it returns once everything is sent, or the line has taken nothing
  // for kDrainStallUs; otherwise it returns false as soon as the caller's time is up.
  bool Pump(int64_t deadlineUs, bool draining) {
    int64_t progressUs = NowUs();
    for (;;) {
      // At the end only a quit signal counts: a repaint or a suspend then would leave the
      // terminal in the ad's colours.
      if (draining)
        CheckQuit();
      else
        CheckSignals();
      const int64_t now = NowUs();
      if (!draining && timeUpUs_ && now >= *timeUpUs_) return false;
      bool waitForOutput = false;
      if (line_.Pending() > 0) {
        const size_t allowed = pacer_.Allowed(now);
        if (allowed > 0) {
          size_t written = 0;
          const CallerLine::Written result = line_.WriteSome(allowed, written);
          if (result == CallerLine::Written::kGone) LineLost();
          if (written > 0) {
            pacer_.Sent(written, now);
            progressUs = now;
            continue;
          }
          waitForOutput = result == CallerLine::Written::kWouldBlock;
          if (!waitForOutput) continue;  // interrupted: try again
        }
        if (draining && now - progressUs > kDrainStallUs) return true;
      } else if (now >= deadlineUs) {
        return true;
      }
      int64_t waitUs = kMaxWaitUs;
      if (line_.Pending() == 0) {
        waitUs = std::min(waitUs, deadlineUs - now);
      } else if (!waitForOutput) {
        waitUs = std::min(waitUs, pacer_.ReadyUs() - now);
      }
      if (!draining && timeUpUs_) waitUs = std::min(waitUs, *timeUpUs_ - now);
      pollfd fds[2];
      nfds_t count = 0;
      const bool reading = line_.InputFd() >= 0 && !inputEnded_;
      if (reading) fds[count++] = pollfd{line_.InputFd(), POLLIN, 0};
      if (waitForOutput) fds[count++] = pollfd{line_.OutputFd(), POLLOUT, 0};
      const int timeoutMs = static_cast<int>(std::max<int64_t>(0, (waitUs + 999) / 1000));
      if (poll(fds, count, timeoutMs) > 0 && reading && fds[0].revents != 0) ReadInput();
    }
  }

  // Nobody is left to show anything to: the modes go back and the program ends.
  [[noreturn]] void LineLost() {
    line_.RestoreModes();
    SayOnStandardError("bannerad: the caller's line is gone\n");
    std::_Exit(cli::kExitLineGone);
  }

  // Quit signals first; then a suspend, and a repaint wherever the terminal may have lost what
  // the ad drew.
  void CheckSignals() {
    CheckQuit();
    if (stopPending != 0) {
      stopPending = 0;
      Suspend();
    }
    if (repaintPending != 0) {
      repaintPending = 0;
      // Only a terminal the ad shares with others can have lost what it drew; a caller's line
      // keeps it, and a plain-text caller would get the whole screen a second time.
      if (!SharedTerminal()) return;
      // A new writer knows nothing of the screen, so its first update clears it and sends
      // every cell.
      NewWriter();
      Send(false);
    }
  }

  // The terminal goes back to the user's modes and colours, the program stops as SIGTSTP
  // would have stopped it, and when it is continued the ad takes the terminal again.
  void Suspend() {
    out_.clear();
    writer_->Finish(out_);
    line_.Queue(out_);
    Pump(NowUs(), true);
    line_.RestoreModes();
    Catch(SIGTSTP, SIG_DFL);
    std::raise(SIGTSTP);
    Catch(SIGTSTP, OnStop);
    line_.TakeModes();
    repaintPending = 1;
  }

  // A hang-up is the caller gone; termination: the modes go back, then the signal takes its
  // usual course.
  void CheckQuit() {
    const int signal = quitSignal;
    if (signal == 0) return;
    if (signal == SIGHUP) LineLost();
    line_.RestoreModes();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);
  }

  const LinePlan plan_;
  CallerLine& line_;
  LinePacer pacer_;
  std::unique_ptr<ScreenWriter> writer_;
  std::string out_;
  std::optional<int64_t> timeUpUs_;
  bool inputEnded_ = false;  // the end of input came with a break still to show
  int width_ = kDefaultWidth;
  int height_ = kDefaultHeight;
};

// The password from the environment, before the screen is taken. A bad value is reported
// in one line and then treated as unset: the ad still runs, with the mask. In a door,
// standard error may be the operator's log or even the caller's line; the line is plain
// text that names only the variable, and the first paint covers it on a caller's screen.
const char* PasswordFromEnvironment() {
  const char* value = std::getenv(kPasswordVariable);
  if (value == nullptr || IsShowablePassword(value)) return value;
  SayOnStandardError(std::string("bannerad: ") + kPasswordVariable + ": " + kPasswordRule +
                     "; row 15 shows the mask\n");
  return nullptr;
}

constexpr const char* kUsage =
    "usage: bannerad [--board FILE] [--dropfile PATH] [--minutes N] [--bps N]\n"
    "                [--utf8|--cp437]\n"
    "The Gloamwardhollow banner ad in this terminal, or as a BBS door. Ctrl-C (a 03h byte\n"
    "from a door's caller) ends it with exit status 255; the end of the caller's time with 0;\n"
    "the end of the call (end of input, hang-up, a closed socket) with 1. Other arguments are\n"
    "ignored, as a BBS may add its own to a door's command line.\n"
    "\n"
    "  --board FILE     the board file whose [bannerad] texts to show instead of the built-in\n"
    "                   board's; a fault in it ends the program before anything is shown, with\n"
    "                   its line FILE:LINE:COLUMN: what is wrong, and status 2\n"
    "  --dropfile PATH  the board's drop file (DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or\n"
    "                   CHAIN.TXT, any letter case), or the folder that holds it: the caller's\n"
    "                   line (a DOOR32.SYS telnet socket or serial handle is used as given),\n"
    "                   time left and terminal; a file that cannot be used ends the program\n"
    "                   with one line PATH: what is wrong, and status 2\n"
    "  --minutes N      the caller's time left, 0 to 1440 minutes, instead of the drop file's\n"
    "  --bps N          sends at most N bits a second, 10 a byte, as a modem line would\n"
    "  --utf8           characters as UTF-8 (a door's default is code page 437 bytes)\n"
    "  --cp437          characters as code page 437 bytes (a terminal's default follows\n"
    "                   the locale's name: UTF-8 where it says UTF-8)\n"
    "  --help, -h       this text\n"
    "  --version        the program's name and version\n"
    "\n"
    "Environment:\n";

// The program, its arguments as main has them.
int Main(int argc, char** argv) {
  std::string boardPath;
  std::string dropPath;
  uint32_t minutes = 0;
  uint32_t bps = 0;
  bool minutesGiven = false;
  bool utf8 = false;
  bool cp437 = false;
  OptionParser parser;
  parser.AddFileName("--board", boardPath);
  parser.AddFileName("--dropfile", dropPath);
  parser.Add("--minutes", [&](const std::string& value) {
    const std::optional<uint32_t> n = ParseWholeNumber(value, 0, kMaxMinutes);
    if (!n) return NotAWholeNumber(value, 0, kMaxMinutes);
    minutes = *n;
    minutesGiven = true;
    return std::string();
  });
  parser.AddWholeNumber("--bps", kMinBps, kMaxBps, bps);
  parser.AddFlag("--utf8", utf8);
  parser.AddFlag("--cp437", cp437);
  parser.IgnoreUnknown();
  ArgumentProblem problem;
  OptionParser::Result result = parser.Parse(argc, argv, problem);
  if (result == OptionParser::Result::kRun && utf8 && cp437) {
    problem = {"--cp437", "and --utf8 cannot both be given"};
    result = OptionParser::Result::kBad;
  }
  if (result != OptionParser::Result::kRun)
    return FinishParse(result, "bannerad", std::string(kUsage) + kPasswordHelp, problem);
  // Before anything is written: a standard error whose reader is gone must not end the ad.
  std::signal(SIGPIPE, SIG_IGN);
  // Before the terminal is taken: a fault is the one line on a screen left as it was.
  const ChosenBannerBoard board = BannerBoardFor(boardPath);
  if (board.board == nullptr) return cli::kExitBadBoard;
  std::optional<DropFile> drop;
  if (!dropPath.empty()) {
    drop = ReadDropFile(dropPath, problem);
    if (!drop) return ReportProblem("bannerad", problem);
  }
  const CharsetOption charset =
      utf8 ? CharsetOption::kUtf8 : (cp437 ? CharsetOption::kCp437 : CharsetOption::kAuto);
  const LinePlan plan =
      PlanLine(drop, minutesGiven ? std::optional<uint32_t>(minutes) : std::nullopt, charset,
               isatty(STDIN_FILENO) != 0, LocaleAsksUtf8());
  static CallerLine line;
  std::string lineProblem;
  if (!line.Open(plan.kind, plan.fd, lineProblem))
    return ReportProblem("bannerad", {dropPath, "line 2 (comm handle): " + lineProblem});
  const char* password = PasswordFromEnvironment();
  static TerminalHost host(plan, line, bps);
  static BannerAd ad;
  StartBannerAd(ad, host, password, *board.board);
  uint16_t delayMs = 0;
  while (RunBannerAdFrame(ad, delayMs))
    if (!host.Present(delayMs)) return host.EndTimeUp();
  return ExitStatus();
}

}  // namespace

}  // namespace bannerad

int main(int argc, char** argv) { return bannerad::Main(argc, argv); }
