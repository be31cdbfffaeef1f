// bannerad-capture: runs the banner ad's start-up, information screen and marquee on the
// headless host with a virtual clock, and writes what the screen showed. The options are in
// kUsage below (--help prints them).
//
// Exit status: the program's (255 after Ctrl-Break, 0 when the frames ran out), 2 for a bad
// argument or an output that could not be written; output files appear whole or not at all.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "bannerad/bannerad.h"
#include "bannerad/board_file/banner_board_file.h"
#include "bannerad/console.h"
#include "bannerad/content.h"
#include "bannerad/host.h"
#include "bannerad/hosts/capture/run_recorder.h"
#include "bannerad/hosts/capture/text_pictures.h"
#include "bannerad/hosts/headless/headless_host.h"
#include "bannerad/hosts/password_setting.h"
#include "bannerad/infoscreen.h"
#include "bannerad/render/text_render.h"
#include "capturekit/indexed_picture.h"
#include "capturekit/video_files.h"
#include "cli/arguments.h"
#include "cli/exit_status.h"
#include "cli/output_files.h"
#include "term/text_files.h"

namespace bannerad {

namespace {

constexpr uint32_t kMaxFrames = 1000000;
constexpr uint32_t kMaxScreenSide = 255;  // cells, across or down
constexpr uint32_t kMaxBitsPerSecond = 1000000;
// After a break the screen stays as the program left it; a looping GIF holds it this long
// before it starts again.
constexpr uint64_t kEndedScreenHoldMs = 2000;
constexpr const char* kProgram = "bannerad-capture";
constexpr const char* kUsage =
    "usage: bannerad-capture [options] (--cells FILE | --ans FILE | --cast FILE | --png FILE |\n"
    "                                    --gif FILE | --video FILE)...\n"
    "Runs the banner ad on a headless host with a virtual clock and writes what it showed.\n"
    "\n"
    "  --frames N        marquee frames to run, 0..1000000 (default 51, one cycle)\n"
    "  --break-after K   Ctrl-Break is pressed during the K-th delay (the first follows\n"
    "                    frame 0)\n"
    "  --size WxH        the screen found at start, 1..255 each (default 80x25)\n"
    "  --start-attr HEX  the attribute under the cursor at start (default 07)\n"
    "  --password WORD   the new-user password on row 15, 7 capital letters A-Z; wins\n"
    "                    over BANNERAD_PASSWORD\n"
    "  --cells FILE      the final screen: W x H cells (code, attribute), then cursor\n"
    "                    column and row\n"
    "  --ans FILE        the final screen as code page 437 ANSI art with a SAUCE record\n"
    "  --cast FILE       the terminal output of the whole run, asciinema v2, at virtual\n"
    "                    times\n"
    "  --bps N           times the --cast events as a modem line of N bits/s, 1..1000000,\n"
    "                    delivers the bytes, 10 bits a byte (default: not paced)\n"
    "  --png FILE        the final screen as the VGA's text mode shows it: 9 x 16 pixels a\n"
    "                    cell, the VGA's 8 x 16 font\n"
    "  --gif FILE        the whole run as a looping animated GIF at virtual times, blinking\n"
    "                    cells at the VGA's blink rate\n"
    "  --scale WxH       each pixel becomes W x H pixels of the PNG, GIF and video, 1..10 each\n"
    "                    (default 1x1; 3x4 gives the proportions of a 4:3 monitor)\n"
    "  --video FILE      the whole run as the VGA showed it, 9 x 16 pixels a cell, at\n"
    "                    35.043 frames a second: FILE.mp4 is H.264, FILE.webm VP9\n"
    "  --board FILE      the board file whose [bannerad] texts to show (default: the\n"
    "                    built-in board); a fault in it ends the run before anything is\n"
    "                    written, with its line FILE:LINE:COLUMN: what is wrong\n"
    "  --help, -h        this text\n"
    "  --version         the program's name and version\n"
    "\n"
    "Environment:\n";

struct Options {
  uint32_t frames = 51;
  uint32_t breakAfter = 0;
  StartScreen screen;
  std::optional<std::string> password;  // as given by --password
  uint32_t bitsPerSecond = 0;           // 0: the recording is not paced
  capturekit::ImageScale scale;
  std::string cellsPath, ansPath, castPath, pngPath, gifPath, videoPath;
  std::string boardPath;  // empty for the built-in board
};

cli::OptionParser::Result ParseArguments(int argc, char** argv, Options& o,
                                         cli::ArgumentProblem& problem) {
  cli::OptionParser parser;
  parser.AddWholeNumber("--frames", 0, kMaxFrames, o.frames);
  parser.AddWholeNumber("--break-after", 1, kMaxFrames + 1, o.breakAfter);
  parser.Add("--size", [&o](const std::string& value) {
    const std::optional<cli::WxH> size = cli::ParseWxH(value, 1, kMaxScreenSide);
    if (!size) return cli::NotAWxH(value, 1, kMaxScreenSide);
    o.screen.width = static_cast<uint8_t>(size->width);
    o.screen.height = static_cast<uint8_t>(size->height);
    return std::string();
  });
  parser.Add("--start-attr", [&o](const std::string& value) {
    const std::optional<uint8_t> attribute = cli::ParseHexByte(value);
    if (!attribute) return cli::Quoted(value) + " is not a hexadecimal byte from 00 to FF";
    o.screen.attribute = *attribute;
    return std::string();
  });
  parser.Add("--password", [&o](const std::string& value) {
    // The value is not repeated: it is a password and may hold control bytes.
    if (!IsShowablePassword(value.c_str())) return std::string(kPasswordRule);
    o.password = value;
    return std::string();
  });
  parser.AddWholeNumber("--bps", 1, kMaxBitsPerSecond, o.bitsPerSecond);
  parser.Add("--scale", [&o](const std::string& value) {
    const std::optional<cli::WxH> scale = cli::ParseWxH(value, 1, capturekit::kMaxScale);
    if (!scale) return cli::NotAWxH(value, 1, capturekit::kMaxScale);
    o.scale = {static_cast<int>(scale->width), static_cast<int>(scale->height)};
    return std::string();
  });
  parser.AddFileName("--cells", o.cellsPath);
  parser.AddFileName("--ans", o.ansPath);
  parser.AddFileName("--cast", o.castPath);
  parser.AddFileName("--png", o.pngPath);
  parser.AddFileName("--gif", o.gifPath);
  parser.AddFileName("--board", o.boardPath);
  parser.Add("--video", [&o](const std::string& value) {
    if (!capturekit::VideoKindFor(value))
      return cli::Quoted(value) + " is not a .mp4 or .webm file name, or - for an MP4";
    o.videoPath = value;
    return std::string();
  });
  const cli::OptionParser::Result result = parser.Parse(argc, argv, problem);
  if (result != cli::OptionParser::Result::kRun) return result;
  if (o.cellsPath.empty() && o.ansPath.empty() && o.castPath.empty() && o.pngPath.empty() &&
      o.gifPath.empty() && o.videoPath.empty()) {
    problem = {"--cells/--ans/--cast/--png/--gif/--video",
               "nothing to write: give at least one (see --help)"};
    return cli::OptionParser::Result::kBad;
  }
  const uint64_t pixels = PicturePixels(o.screen.width, o.screen.height, o.scale);
  if ((!o.pngPath.empty() || !o.gifPath.empty() || !o.videoPath.empty()) &&
      pixels > kMaxPicturePixels) {
    const std::string scale = std::to_string(o.scale.width) + "x" + std::to_string(o.scale.height);
    problem = {"--scale", cli::Quoted(scale) + " makes the screen a picture of " +
                              std::to_string(TextPixelsWide(o.screen.width) * o.scale.width) +
                              " x " +
                              std::to_string(TextPixelsHigh(o.screen.height) * o.scale.height) +
                              " pixels; at most " + std::to_string(kMaxPicturePixels) + " in all"};
    return cli::OptionParser::Result::kBad;
  }
  return result;
}

// --password, else the environment, else none (the mask). The environment is checked only
// when it is used, so that --password can stand in for a bad value there.
bool ChoosePassword(const Options& o, std::optional<std::string>& password,
                    cli::ArgumentProblem& problem) {
  password = o.password;
  if (password) return true;
  const char* value = std::getenv(kPasswordVariable);
  if (value == nullptr) return true;
  if (!IsShowablePassword(value)) {
    problem = {kPasswordVariable, kPasswordRule};
    return false;
  }
  password = value;
  return true;
}

// The screen as the console holds it now.
term::TextScreen Screen() {
  return {ScreenCells(), ScreenWidth(), ScreenHeight(), CursorColumn(), CursorRow()};
}

// The files the options ask for.
struct Outputs {
  std::FILE* cells = nullptr;
  std::FILE* ans = nullptr;
  std::FILE* png = nullptr;
  RunRecorder::Files run;
};

bool OpenOutputs(const Options& o, cli::OutputFiles& files, Outputs& outputs) {
  return files.OpenWanted({{"--cells", o.cellsPath, outputs.cells},
                           {"--ans", o.ansPath, outputs.ans},
                           {"--cast", o.castPath, outputs.run.cast},
                           {"--png", o.pngPath, outputs.png},
                           {"--gif", o.gifPath, outputs.run.gif},
                           {"--video", o.videoPath, outputs.run.video}});
}

// Start-up and the frames on the headless host, each shown to the recorder as it comes.
void RunAd(const Options& o, const std::optional<std::string>& password, const BannerBoard& board,
           RunRecorder& recorder, HeadlessHost& host) {
  if (recorder.FollowsTheRun()) host.OnShow([&recorder](uint64_t nowMs) { recorder.Show(nowMs); });
  static BannerAd ad;
  StartBannerAd(ad, host, password ? password->c_str() : nullptr, board);
  recorder.ShowStart(host.NowMs());
  host.RunFrames(ad, o.frames);
}

// The recordings' ends, in the order their failures are reported; 0 when all are written.
int FinishRecording(const Options& o, const Outputs& outputs, cli::OutputFiles& files,
                    RunRecorder& recorder, const HeadlessHost& host) {
  if (recorder.CastError() != 0)
    return cli::ReportProblem(kProgram, files.Fail(outputs.run.cast, recorder.CastError()));
  const int gifError = recorder.FinishGif(host.NowMs() + (ProgramEnded() ? kEndedScreenHoldMs : 0));
  if (gifError != 0) return cli::ReportProblem(kProgram, files.Fail(outputs.run.gif, gifError));
  if (!recorder.FinishVideo(host.NowMs()))
    return cli::ReportProblem(kProgram, capturekit::VideoFailure(recorder.Video(), files,
                                                                 outputs.run.video, o.videoPath));
  return 0;
}

// The final screen's files: the cells, the ANSI art and the PNG; 0 when all are written.
int WriteFinalScreen(const Options& o, const Outputs& outputs, cli::OutputFiles& files,
                     const ChosenBannerBoard& board) {
  const term::SauceInfo sauce{{board.board->name.text, board.board->name.length},
                              board.ansAuthor,
                              board.ansGroup,
                              kAnsDate};
  struct Written {
    std::FILE* stream;
    std::string bytes;
  } written[] = {{outputs.cells, outputs.cells ? term::CellsFile(Screen()) : ""},
                 {outputs.ans, outputs.ans ? term::AnsFile(Screen(), sauce) : ""}};
  for (const Written& file : written) {
    if (file.stream != nullptr && !cli::WriteBytes(file.stream, file.bytes))
      return cli::ReportProblem(kProgram, files.Fail(file.stream, errno));
  }
  if (outputs.png != nullptr && !WriteTextPng(outputs.png, Screen(), o.scale))
    return cli::ReportProblem(kProgram, files.Fail(outputs.png, errno));
  return 0;
}

// The program, its arguments as main has them.
int Main(int argc, char** argv) {
  Options o;
  cli::ArgumentProblem problem;
  const cli::OptionParser::Result result = ParseArguments(argc, argv, o, problem);
  if (result != cli::OptionParser::Result::kRun)
    return cli::FinishParse(result, kProgram, std::string(kUsage) + kPasswordHelp, problem);
  std::optional<std::string> password;
  if (!ChoosePassword(o, password, problem)) return cli::ReportProblem(kProgram, problem);
  // Before any output is opened, so that a bad board file leaves nothing behind.
  const ChosenBannerBoard board = BannerBoardFor(o.boardPath);
  if (board.board == nullptr) return cli::kExitBadBoard;

  // Opened before the run, so that an output that cannot be written fails at once.
  cli::OutputFiles files;
  Outputs outputs;
  if (!OpenOutputs(o, files, outputs)) return cli::ReportProblem(kProgram, files.Failure());
  RunRecorder recorder(outputs.run, o.screen.width, o.screen.height, o.scale, o.bitsPerSecond);
  if (!recorder.Begin(capturekit::VideoKindFor(o.videoPath)))
    return cli::ReportProblem(kProgram, capturekit::VideoFailure(recorder.Video(), files,
                                                                 outputs.run.video, o.videoPath));
  HeadlessHost host(o.screen, static_cast<uint32_t>(o.breakAfter));
  RunAd(o, password, *board.board, recorder, host);
  if (const int status = FinishRecording(o, outputs, files, recorder, host)) return status;
  if (const int status = WriteFinalScreen(o, outputs, files, board)) return status;
  if (!files.Commit()) return cli::ReportProblem(kProgram, files.Failure());
  return ExitStatus();
}

}  // namespace

}  // namespace bannerad

int main(int argc, char** argv) { return bannerad::Main(argc, argv); }
