// The frames tunnelad-capture's video hands its encoder, for a figures script that gives the
// same frames to another encoder: each argument a raw capture (tunnelad-capture --raw, 320 x
// 200 palette indices and the 6-bit palette), written to standard output as 4:2:0 planes at
// the scale given, converted and widened as the video module does it.
//
//   video_frames WxH RAW...
#include <cstdio>
#include <vector>

#include "capturekit/yuv420.h"
#include "vga/vga.h"

int main(int argc, char** argv) {
  constexpr int kWidth = 320, kHeight = 200, kPixels = kWidth * kHeight;
  capturekit::ImageScale scale;
  if (argc < 3 || std::sscanf(argv[1], "%dx%d", &scale.width, &scale.height) != 2) {
    std::fprintf(stderr, "usage: video_frames WxH RAW...\n");
    return 2;
  }
  const int fileWidth = kWidth * scale.width, fileHeight = kHeight * scale.height;
  capturekit::Yuv420Converter converter(kWidth, kHeight, scale);
  std::vector<uint8_t> raw(kPixels + capturekit::kPaletteBytes);
  std::vector<uint8_t> planes(static_cast<size_t>(fileWidth) * fileHeight * 3 / 2);
  capturekit::Yuv420Planes out;
  out.plane[0] = planes.data();
  out.plane[1] = out.plane[0] + static_cast<ptrdiff_t>(fileWidth) * fileHeight;
  out.plane[2] = out.plane[1] + static_cast<ptrdiff_t>(fileWidth / 2) * (fileHeight / 2);
  out.stride[0] = fileWidth;
  out.stride[1] = out.stride[2] = fileWidth / 2;
  for (int i = 2; i < argc; ++i) {
    std::FILE* in = std::fopen(argv[i], "rb");
    if (in == nullptr || std::fread(raw.data(), 1, raw.size(), in) != raw.size()) {
      std::fprintf(stderr, "video_frames: %s: not a raw capture\n", argv[i]);
      return 1;
    }
    std::fclose(in);
    uint8_t palette[capturekit::kPaletteBytes];
    for (int c = 0; c < capturekit::kPaletteBytes; ++c) palette[c] = vga::Dac6To8(raw[kPixels + c]);
    converter.Convert(raw.data(), palette, out);
    if (std::fwrite(planes.data(), 1, planes.size(), stdout) != planes.size()) return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
