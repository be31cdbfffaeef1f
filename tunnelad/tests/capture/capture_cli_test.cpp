// Drives tunnelad-capture as its users do: runs the built program with arguments, then checks
// its exit status, its message and the files it leaves, decoding PNG, GIF and video back to
// pixels.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "capturekit/video_files.h"
#include "tunnelad/font.h"
#include "capturekit/tests/gif_decode.h"
#include "tunnelad/host.h"
#include "capturekit/tests/temp_folder.h"
#include "capturekit/tests/video_decode.h"
#include "vga/vga.h"

extern char** environ;

namespace tunnelad {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr size_t kRawSize = kScreenPixels + 3 * kPaletteEntries;

struct RunResult {
  int status = -1;
  std::string errors;  // what the program wrote on stderr
};

// Runs the tool (or a copy of it at program); its standard output goes to outputFile.
RunResult RunCapture(const std::vector<std::string>& args, const char* outputFile = "/dev/null",
                     std::string program = CAPTURE_TOOL) {
  fs::path errorsFile = fs::temp_directory_path() / ("capture-stderr-" + std::to_string(getpid()));
  std::vector<char*> argv;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 1, outputFile, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid;
  RunResult result;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(errorsFile);
  result.errors.assign(std::istreambuf_iterator<char>(in), {});
  fs::remove(errorsFile);
  return result;
}

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Every name in a directory, hidden ones included.
std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    names.insert(entry.path().lexically_relative(dir).string());
  return names;
}

// The raw file's frame as it looks, each pixel widened to scaleW x scaleH.
RgbImage RawToRgb(const Bytes& raw, int scaleW = 1, int scaleH = 1) {
  RgbImage image{kScreenWidth * scaleW, kScreenHeight * scaleH, {}};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      uint8_t index = raw[(y / scaleH) * kScreenWidth + x / scaleW];
      for (int c = 0; c < 3; ++c) image.rgb.push_back(vga::Dac6To8(raw[kScreenPixels + 3 * index + c]));
    }
  }
  return image;
}

// Decodes a palette PNG; false unless it is 8-bit palette data.
bool DecodePng(const fs::path& path, RgbImage& image, Bytes& indices) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
        png_get_bit_depth(png, info) == 8 && png_get_PLTE(png, info, &colours, &count)) {
      image.width = static_cast<int>(png_get_image_width(png, info));
      image.height = static_cast<int>(png_get_image_height(png, info));
      png_bytepp rows = png_get_rows(png, info);
      ok = true;
      for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
          uint8_t index = rows[y][x];
          indices.push_back(index);
          if (index >= count) ok = false;
          const png_color& colour = colours[index < count ? index : 0];
          image.rgb.insert(image.rgb.end(), {colour.red, colour.green, colour.blue});
        }
      }
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return ok;
}

class CaptureCli : public TempFolderTest {
 protected:
  // The raw file of one run, which must succeed.
  Bytes Raw(std::vector<std::string> args) {
    fs::path out = dir_ / "frame.raw";
    args.insert(args.end(), {"--raw", out.string()});
    RunResult run = RunCapture(args);
    EXPECT_EQ(run.status, 0) << run.errors;
    Bytes raw = ReadBytes(out);
    fs::remove(out);
    return raw;
  }
};

TEST_F(CaptureCli, BadArgumentsExitTwoNameTheArgumentAndLeaveNoFile) {
  fs::create_directory(dir_ / "adir");
  std::string raw = In("out.raw");
  std::string sixteenKeys = "1:+";
  for (int i = 0; i < 15; ++i) sixteenKeys += ",1:+";
  struct Case {
    std::vector<std::string> args;
    std::string named;  // the argument the message must name
  } cases[] = {
      {{"--frobnicate", "--raw", raw}, "--frobnicate"},
      {{"stray", "--raw", raw}, "stray"},
      {{"--raw", raw, "--passes", "abc"}, "--passes"},
      {{"--raw", raw, "--passes", "-1"}, "--passes"},
      {{"--raw", raw, "--passes", "+5"}, "--passes"},
      {{"--raw", raw, "--passes", "1000001"}, "--passes"},
      {{"--raw", raw, "--passes", "99999999999999999999"}, "--passes"},
      {{"--raw", raw, "--passes"}, "--passes"},
      {{"--raw", raw, "--clock", "24:00:00.00"}, "--clock"},
      {{"--raw", raw, "--clock", "12:00"}, "--clock"},
      {{"--raw", raw, "--keys", "3:Home"}, "--keys"},
      {{"--raw", raw, "--keys", "3:++"}, "--keys"},
      {{"--raw", raw, "--keys", "0:Up"}, "--keys"},
      {{"--raw", raw, "--keys", "231:Up"}, "--keys"},
      {{"--raw", raw, "--keys", "11:Up", "--passes", "10"}, "--keys"},
      {{"--raw", raw, "--keys", "5"}, "--keys"},
      {{"--raw", raw, "--keys", "1:Up,,2:Down"}, "--keys"},
      {{"--raw", raw, "--keys", sixteenKeys}, "--keys"},
      {{"--raw", raw, "--scale", "0x6"}, "--scale"},
      {{"--raw", raw, "--scale", "5"}, "--scale"},
      {{"--raw", raw, "--scale", "11x1"}, "--scale"},
      {{"--raw", raw, "--passes", "5", "--passes", "6"}, "--passes"},
      {{"--passes", "5"}, "--raw"},
      {{"--raw", raw, "--png", In("missing/x.png")}, "--png"},
      {{"--raw", raw, "--gif", In("adir")}, "--gif"},
      {{"--raw", raw, "--png="}, "--png"},
      {{"--raw", raw, "--font", In("missing.fnt")}, "--font"},
      {{"--raw", raw, "--font", In("short.fnt")}, "--font"},
      {{"--video", In("out.avi")}, "--video"},
      {{"--video", In("out.mp4.gif")}, "--video"},
      {{"--video", In("missing/out.mp4")}, "--video"},
      {{"--video", In("adir.webm")}, "--video"},
      {{"--raw", raw, "--ans", In("missing/x.ans")}, "--ans"},
      {{"--raw", raw, "--sixel", In("adir")}, "--sixel"},
      {{"--raw", raw, "--cast", In("missing/x.cast")}, "--cast"},
      {{"--cast", In("x.cast"), "--cast-size", "1x25"}, "--cast-size"},
      {{"--cast", In("x.cast"), "--cast-size", "80x1001"}, "--cast-size"},
      {{"--cast", In("x.cast"), "--cast-size", "80"}, "--cast-size"},
  };
  fs::create_directory(dir_ / "adir.webm");
  std::ofstream(In("short.fnt"), std::ios::binary) << std::string(2047, '\x18');
  const std::set<std::string> before = Listing(dir_);
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a.size() > 40 ? "<long> " : a + " ";
    SCOPED_TRACE(shown);
    RunResult run = RunCapture(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find(c.named), std::string::npos) << run.errors;
    ASSERT_FALSE(run.errors.empty());
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << "one line: " << run.errors;
    EXPECT_EQ(Listing(dir_), before);
  }
}

TEST_F(CaptureCli, FontFromAFileDrawsTheText) {
  auto writeFont = [this](const char* name, auto glyphRow) {
    std::ofstream out(In(name), std::ios::binary);
    for (int code = 0; code < 256; ++code)
      for (int row = 0; row < 8; ++row) out.put(static_cast<char>(glyphRow(code, row)));
    return In(name);
  };
  // The built-in font as a file gives the built-in screen.
  const std::string builtIn = writeFont("builtin.fnt", [](int c, int r) { return kFont8x8[c][r]; });
  EXPECT_EQ(Raw({"--passes", "3", "--font", builtIn}), Raw({"--passes", "3"}));
  // A font of solid glyphs fills the title's first cell (row 10, column 10) with its ink.
  const std::string solid = writeFont("solid.fnt", [](int, int) { return 0xFF; });
  auto titleCellIsSolid = [](const Bytes& raw) {
    for (int y = 72; y < 80; ++y)
      for (int x = 72; x < 80; ++x)
        if (raw[y * 320 + x] != 210) return false;
    return true;
  };
  EXPECT_TRUE(titleCellIsSolid(Raw({"--passes", "0", "--font", solid})));
  EXPECT_FALSE(titleCellIsSolid(Raw({"--passes", "0"})));
}

TEST_F(CaptureCli, HelpListsEveryOptionAndSucceeds) {
  std::string out = In("help.txt");
  EXPECT_EQ(RunCapture({"--help"}, out.c_str()).status, 0);
  Bytes text = ReadBytes(out);
  std::string usage(text.begin(), text.end());
  for (const char* option :
       {"--passes", "--clock", "--keys", "--raw", "--png", "--gif", "--video", "--scale", "--font",
        "--ans", "--sixel", "--cast", "--cast-size"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}

TEST_F(CaptureCli, SameArgumentsGiveTheSameRawBytes) {
  const std::vector<std::string> args = {"--passes",    "120",    "--clock",
                                         "23:59:58.00", "--keys", "3:Up,3:+,40:-,41:Down"};
  Bytes first = Raw(args);
  ASSERT_EQ(first.size(), kRawSize);
  EXPECT_EQ(Raw(args), first);
  // The keys and the clock reach the ad: leaving them out gives another screen.
  EXPECT_NE(Raw({"--passes", "120", "--clock", "23:59:58.00"}), first);
}

TEST_F(CaptureCli, KeysOfAPassArriveBeforeThatPassPolls) {
  // A key scripted for the last pass still acts in it, and "=" is "+" there.
  Bytes none = Raw({"--passes", "10"});
  EXPECT_NE(Raw({"--passes", "10", "--keys", "10:Up"}), none);
  EXPECT_EQ(Raw({"--passes", "10", "--keys", "10:="}), Raw({"--passes", "10", "--keys", "10:+"}));
  // Keys the ad ignores change nothing.
  EXPECT_EQ(Raw({"--passes", "10", "--keys", "2:Left,3:Right,4:x,5:Down"}), none);
}

TEST_F(CaptureCli, EscEndsTheRunWithTheScreenOfThePassBefore) {
  std::string gif = In("run.gif");
  Bytes ended = Raw({"--keys", "41:Esc,42:Up", "--gif", gif});
  EXPECT_EQ(ended, Raw({"--passes", "40"}));
  GifMovie movie = DecodeGif(gif);
  ASSERT_TRUE(movie.ok);
  EXPECT_EQ(movie.frames.size(), 40u);
  // Esc at the first pass: nothing ran, the start-up screen is what there is.
  EXPECT_EQ(Raw({"--keys", "1:Esc"}), Raw({"--passes", "0"}));
}

TEST_F(CaptureCli, PngShowsTheRawFrameAtEveryScale) {
  struct Case {
    const char* scale;
    int w, h;
  } cases[] = {{"1x1", 1, 1}, {"5x6", 5, 6}, {"2x1", 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    std::string png = In("out.png");
    Bytes raw = Raw({"--passes", "150", "--png", png, "--scale", c.scale});
    ASSERT_EQ(raw.size(), kRawSize);
    RgbImage image;
    Bytes indices;
    ASSERT_TRUE(DecodePng(png, image, indices));
    EXPECT_EQ(image, RawToRgb(raw, c.w, c.h));
    // The indices themselves survive too, so the file can be recoloured like the screen.
    bool sameIndices = true;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        sameIndices &= indices[y * image.width + x] == raw[(y / c.h) * kScreenWidth + x / c.w];
    EXPECT_TRUE(sameIndices);
  }
}

TEST_F(CaptureCli, GifHasAFramePerPassInRealTime) {
  constexpr int kPasses = 30;
  std::string gif = In("run.gif");
  Bytes last = Raw({"--passes", std::to_string(kPasses), "--gif", gif, "--keys", "12:Up"});
  GifMovie movie = DecodeGif(gif);
  ASSERT_TRUE(movie.ok);
  ASSERT_EQ(movie.frames.size(), size_t{kPasses});
  // Three retraces at 70 Hz a pass: frames of 4 and 5 hundredths that never drift from
  // the run's length by a hundredth.
  int total = 0;
  for (int i = 0; i < kPasses; ++i) {
    EXPECT_TRUE(movie.delays[i] == 4 || movie.delays[i] == 5) << "frame " << i;
    total += movie.delays[i];
    EXPECT_EQ(total, (i + 1) * 300 / 70) << "frame " << i;
  }
  EXPECT_EQ(movie.frames.back(), RawToRgb(last));
  // Every frame is the screen of its pass, pixel for pixel.
  for (int pass = 1; pass < kPasses; ++pass) {
    std::vector<std::string> args = {"--passes", std::to_string(pass)};
    if (pass >= 12) args.insert(args.end(), {"--keys", "12:Up"});
    EXPECT_TRUE(movie.frames[pass - 1] == RawToRgb(Raw(args))) << "frame " << pass - 1;
  }
}

TEST_F(CaptureCli, GifKeepsTheScaleAndShowsTheStartWhenNoPassRuns) {
  std::string gif = In("run.gif");
  Bytes raw = Raw({"--passes", "3", "--gif", gif, "--scale", "5x6"});
  GifMovie movie = DecodeGif(gif);
  ASSERT_TRUE(movie.ok);
  ASSERT_EQ(movie.frames.size(), 3u);
  EXPECT_EQ(movie.frames.back(), RawToRgb(raw, 5, 6));
  EXPECT_TRUE(movie.frames[1] == RawToRgb(Raw({"--passes", "2"}), 5, 6));

  raw = Raw({"--passes", "0", "--gif", gif});
  movie = DecodeGif(gif);
  ASSERT_TRUE(movie.ok);
  ASSERT_EQ(movie.frames.size(), 1u);
  EXPECT_EQ(movie.frames[0], RawToRgb(raw));
}

// The largest difference between a decoded 4:2:0 frame and the raw frame's colours, at the
// middle of each screen pixel's block (and a chroma sample wholly inside it), luma and chroma
// apart.
// What the codecs may change, of the 219 steps of luma and 224 of chroma. A dot of the
// tunnel's middle blue stands some 50 steps of luma above the black around it, so a dot the
// encoder smeared away fails at once.
constexpr int kVideoLumaTolerance = 10;
constexpr int kVideoChromaTolerance = 14;

struct VideoError {
  int luma = 0, chroma = 0;
};
VideoError CompareToRaw(const DecodedFrame& decoded, const Bytes& raw, int scaleW, int scaleH) {
  const int width = kScreenWidth * scaleW;
  VideoError worst;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const uint8_t index = raw[y * kScreenWidth + x];
      uint8_t rgb[3];
      for (int c = 0; c < 3; ++c) rgb[c] = vga::Dac6To8(raw[kScreenPixels + 3 * index + c]);
      const capturekit::VideoWriter::Yuv want = capturekit::VideoWriter::ToYuv(rgb);
      const int cx = x * scaleW + scaleW / 2, cy = y * scaleH + scaleH / 2;
      const int chroma = (cy / 2) * (width / 2) + cx / 2;
      worst.luma = std::max(worst.luma, std::abs(decoded.y[cy * width + cx] - want.y));
      worst.chroma = std::max({worst.chroma, std::abs(decoded.cb[chroma] - want.cb),
                               std::abs(decoded.cr[chroma] - want.cr)});
    }
  }
  return worst;
}

// Each container with its codec is a test of its own: an encode of 30 frames of 1600 x 1200
// takes seconds.
struct VideoCase {
  const char* name;
  const char* codec;
};
// As the tests' names show the case.
void PrintTo(const VideoCase& c, std::ostream* out) { *out << c.name; }
class CaptureCliVideo : public CaptureCli, public testing::WithParamInterface<VideoCase> {};

TEST_P(CaptureCliVideo, VideoHasAFramePerPassAtTheVgaRateAndTheRawFramesDots) {
  constexpr int kPasses = 30;
  const VideoCase& c = GetParam();
  const Bytes first = Raw({"--passes", "1"});
  const std::string video = In(c.name);
  const Bytes last = Raw({"--passes", std::to_string(kPasses), "--video", video});
  const DecodedVideo decoded = DecodeVideo(video, {0, -1});
  ASSERT_TRUE(decoded.ok) << decoded.problem;
  EXPECT_EQ(decoded.codec, c.codec);
  EXPECT_EQ(decoded.frames, kPasses);
  // Three refreshes of 70.086 Hz a pass, exactly.
  EXPECT_EQ(decoded.rateFrames, 11681);
  EXPECT_EQ(decoded.rateSeconds, 500);
  EXPECT_EQ(decoded.baseFrames, 11681);
  EXPECT_EQ(decoded.baseSeconds, 500);
  // 5 x 6 unless --scale says otherwise: the 4:3 picture, every pixel whole.
  EXPECT_EQ(decoded.width, 1600);
  EXPECT_EQ(decoded.height, 1200);
  ASSERT_EQ(decoded.kept.size(), 2u);
  for (const auto& [frame, raw] : {std::pair{decoded.kept[0], first}, {decoded.kept[1], last}}) {
    SCOPED_TRACE("frame " + std::to_string(frame.index));
    const VideoError error = CompareToRaw(frame, raw, 5, 6);
    EXPECT_LE(error.luma, kVideoLumaTolerance);
    EXPECT_LE(error.chroma, kVideoChromaTolerance);
  }
}

INSTANTIATE_TEST_SUITE_P(Containers, CaptureCliVideo,
                         testing::Values(VideoCase{"run.mp4", "h264"}, VideoCase{"run.webm", "vp9"}),
                         [](const testing::TestParamInfo<VideoCase>& info) {
                           return std::string(info.param.codec);
                         });

TEST_F(CaptureCli, VideoTakesTheScaleAndShowsTheStartWhenNoPassRuns) {
  const std::string video = In("start.mp4");
  const Bytes raw = Raw({"--passes", "0", "--video", video, "--scale", "2x2"});
  const DecodedVideo decoded = DecodeVideo(video, {-1});
  ASSERT_TRUE(decoded.ok) << decoded.problem;
  EXPECT_EQ(decoded.frames, 1);
  EXPECT_EQ(decoded.width, 640);
  EXPECT_EQ(decoded.height, 400);
  ASSERT_EQ(decoded.kept.size(), 1u);
  EXPECT_LE(CompareToRaw(decoded.kept[0], raw, 2, 2).luma, kVideoLumaTolerance);
}

// A copy of the program in a folder without the video encoder module beside it: every other
// file is written as before, and a video is refused with one line, nothing left behind.
TEST_F(CaptureCli, WithoutTheVideoModuleOnlyTheVideoIsRefused) {
  const fs::path lone = dir_ / "bin" / "tunnelad-capture";
  fs::create_directories(lone.parent_path());
  fs::copy_file(CAPTURE_TOOL, lone);
  const RunResult pictures =
      RunCapture({"--passes", "3", "--png", In("a.png"), "--gif", In("a.gif")}, "/dev/null", lone);
  EXPECT_EQ(pictures.status, 0) << pictures.errors;
  EXPECT_EQ(RunCapture({"--passes", "3", "--gif", In("b.gif")}).status, 0);
  EXPECT_EQ(ReadBytes(In("a.gif")), ReadBytes(In("b.gif")));
  for (const char* name : {"a.png", "a.gif", "b.gif"}) fs::remove(In(name));

  const RunResult video =
      RunCapture({"--passes", "3", "--png", In("b.png"), "--video", In("b.mp4")}, "/dev/null", lone);
  EXPECT_EQ(video.status, 2);
  EXPECT_EQ(video.errors.find("tunnelad-capture: --video: '" + In("b.mp4") + "': video is not installed: "), 0u)
      << video.errors;
  EXPECT_NE(video.errors.find("video.so"), std::string::npos) << video.errors;
  EXPECT_EQ(std::count(video.errors.begin(), video.errors.end(), '\n'), 1) << video.errors;
  EXPECT_EQ(Listing(dir_), (std::set<std::string>{"bin", "bin/tunnelad-capture"}));
}

}  // namespace

}  // namespace tunnelad
