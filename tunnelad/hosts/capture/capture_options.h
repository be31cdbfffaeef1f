// The command line of tunnelad-capture: what to run (passes, the clock at start, the keys) and
// what to write (raw, PNG, GIF and video at a scale; ANSI art, sixel and a terminal recording),
// read with the capture toolkit's option parser.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "capturekit/indexed_picture.h"
#include "cli/arguments.h"
#include "hostkit/key_script.h"
#include "hostkit/time_of_day.h"

namespace tunnelad {

constexpr const char* kProgram = "tunnelad-capture";

struct CaptureOptions {
  uint32_t passes = 230;  // about ten seconds of the ad
  uint32_t startHundredths = hostkit::kNoon;
  std::vector<hostkit::ScriptedKey> keys;  // in the order they are pushed
  capturekit::ImageScale scale;
  bool scaleGiven = false;  // a video without --scale is 5 x 6, the picture the ad showed
  std::string rawPath, pngPath, gifPath, videoPath;
  std::string ansPath, sixelPath, castPath;
  int castColumns = 80, castRows = 25;  // --cast-size
  // --font: another 8 x 8 font for the screen's text, 256 glyphs of 8 rows.
  std::optional<std::array<uint8_t[8], 256>> font;
  std::string boardPath;  // empty for the built-in board
};

// Fills options from the command line; kBad with the problem of the first bad argument.
cli::OptionParser::Result ParseCaptureOptions(int argc, const char* const* argv,
                                              CaptureOptions& options,
                                              cli::ArgumentProblem& problem);

// The --help text.
const char* Usage();

}  // namespace tunnelad
