#include "tunnelad/hosts/capture/capture_options.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "capturekit/video_files.h"

namespace tunnelad {

namespace {

constexpr uint32_t kMaxPasses = 1000000;                   // about twelve hours of the ad
constexpr uint32_t kMinCastSize = 2, kMaxCastSize = 1000;  // columns or rows

constexpr const char* kUsage =
    "usage: tunnelad-capture [options] (--raw FILE | --png FILE | --gif FILE | --video FILE |\n"
    "                        --ans FILE | --sixel FILE | --cast FILE)...\n"
    "Runs the tunnel ad without a screen and writes what it showed.\n"
    "\n"
    "  --passes N            passes of the frame loop to run, 0..1000000 (default 230,\n"
    "                        about ten seconds); the files show the screen after the last\n"
    "  --clock HH:MM:SS.CC   time of day at start (default 12:00:00.00); the clock moves on\n"
    "                        1/70 s at every retrace, three of them a pass\n"
    "  --keys LIST           keys to press, as PASS:KEY items separated by commas; pass 1 is\n"
    "                        the first; KEY is Esc, Up, Down, Left, Right or one printable\n"
    "                        character such as + = -; Esc ends the run there\n"
    "  --raw FILE            64000 bytes of frame buffer, row by row, then 768 bytes of\n"
    "                        palette (red, green, blue of entries 0..255, 6-bit values)\n"
    "  --png FILE            the last frame as a palette PNG\n"
    "  --gif FILE            the whole run as a looping GIF, one frame a pass, in real time\n"
    "  --video FILE          the whole run as a video, one frame a pass at the VGA's\n"
    "                        70.086/3 frames a second: FILE.mp4 is H.264, FILE.webm VP9\n"
    "                        (--scale 5x6 unless --scale is given)\n"
    "  --ans FILE            the last frame as 80 x 25 ANSI art in code page 437 half and\n"
    "                        full blocks and the 16 text colours, with a SAUCE record\n"
    "  --sixel FILE          the last frame as a sixel picture, exactly (--scale applies)\n"
    "  --cast FILE           the whole run as an asciinema v2 recording of the terminal\n"
    "                        drawing in braille cells and 24-bit colour, one event a pass\n"
    "  --cast-size CxR       the recording's terminal, C columns by R rows, 2..1000 each\n"
    "                        (default 80x25; 160x50 or more shows every pixel as a dot)\n"
    "  --scale WxH           each pixel becomes W x H pixels of the PNG, GIF, sixel and video,\n"
    "                        1..10 each (default 1x1; 5x6 gives the 4:3 picture the ad\n"
    "                        showed)\n"
    "  --font FILE           the text's 8 x 8 font from FILE: 2048 bytes, 8 a glyph for\n"
    "                        codes 0..255, bit 7 leftmost (a font dumped from a VGA BIOS);\n"
    "                        the built-in font by default\n"
    "  --board FILE          the board file whose [tunnelad] texts to show (default: the\n"
    "                        built-in board); a fault in it ends the run before anything\n"
    "                        is written, with its line FILE:LINE:COLUMN: what is wrong\n"
    "  --help, -h            this text\n"
    "  --version             the program's name and version\n"
    "\n"
    "Bad arguments, or a file that cannot be written, end the program with status 2 and\n"
    "leave no file behind.\n";

// The whole file as the font, or the reason it is none.
std::string ReadFont(const std::string& path, CaptureOptions& options) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read " + cli::Quoted(path);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto& font = options.font.emplace();
  if (bytes.size() != sizeof font) {
    options.font.reset();
    return cli::Quoted(path) + " has " + std::to_string(bytes.size()) + " bytes, not the " +
           std::to_string(sizeof font) + " of an 8 x 8 font";
  }
  for (size_t i = 0; i < bytes.size(); ++i) font[i / 8][i % 8] = static_cast<uint8_t>(bytes[i]);
  return std::string();
}

}  // namespace

const char* Usage() { return kUsage; }

cli::OptionParser::Result ParseCaptureOptions(int argc, const char* const* argv,
                                              CaptureOptions& options,
                                              cli::ArgumentProblem& problem) {
  std::string keyList;
  bool hasKeys = false;
  cli::OptionParser parser;
  parser.AddWholeNumber("--passes", 0, kMaxPasses, options.passes);
  parser.Add("--clock", [&options](const std::string& value) {
    if (hostkit::ParseTimeOfDay(value.c_str(), options.startHundredths)) return std::string();
    return cli::Quoted(value) + " is not a time of day HH:MM:SS.CC";
  });
  parser.Add("--keys", [&](const std::string& value) {
    keyList = value;
    hasKeys = true;
    return std::string();
  });
  parser.Add("--scale", [&options](const std::string& value) {
    options.scaleGiven = true;
    const std::optional<cli::WxH> scale = cli::ParseWxH(value, 1, capturekit::kMaxScale);
    if (!scale) return cli::NotAWxH(value, 1, capturekit::kMaxScale);
    options.scale = {static_cast<int>(scale->width), static_cast<int>(scale->height)};
    return std::string();
  });
  parser.Add("--font", [&options](const std::string& value) { return ReadFont(value, options); });
  parser.AddFileName("--raw", options.rawPath);
  parser.AddFileName("--png", options.pngPath);
  parser.AddFileName("--gif", options.gifPath);
  parser.Add("--video", [&options](const std::string& value) {
    if (!capturekit::VideoKindFor(value))
      return cli::Quoted(value) + " is not a .mp4 or .webm file name, or - for an MP4";
    options.videoPath = value;
    return std::string();
  });
  parser.AddFileName("--ans", options.ansPath);
  parser.AddFileName("--sixel", options.sixelPath);
  parser.AddFileName("--cast", options.castPath);
  parser.Add("--cast-size", [&options](const std::string& value) {
    const std::optional<cli::WxH> size = cli::ParseWxH(value, kMinCastSize, kMaxCastSize);
    if (!size) return cli::NotAWxH(value, kMinCastSize, kMaxCastSize);
    options.castColumns = static_cast<int>(size->width);
    options.castRows = static_cast<int>(size->height);
    return std::string();
  });
  parser.AddFileName("--board", options.boardPath);

  const cli::OptionParser::Result result = parser.Parse(argc, argv, problem);
  if (result != cli::OptionParser::Result::kRun) return result;
  // Keys are checked last because their passes must lie within --passes, wherever it stands.
  if (hasKeys && !ParseKeyScript(keyList, options.passes, options.keys, problem.message)) {
    problem.argument = "--keys";
    return cli::OptionParser::Result::kBad;
  }
  if (options.rawPath.empty() && options.pngPath.empty() && options.gifPath.empty() &&
      options.videoPath.empty() && options.ansPath.empty() && options.sixelPath.empty() &&
      options.castPath.empty()) {
    problem = {"--raw/--png/--gif/--video/--ans/--sixel/--cast",
               "nothing to write: give at least one (see --help)"};
    return cli::OptionParser::Result::kBad;
  }
  return cli::OptionParser::Result::kRun;
}

}  // namespace tunnelad
