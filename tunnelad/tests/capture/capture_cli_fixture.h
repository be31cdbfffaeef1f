// What the tests of tunnelad-capture share: running the built program with arguments as its
// users do, its exit status and its one line on stderr, the files it leaves, and the raw frame
// as the colours it shows.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "capturekit/tests/gif_decode.h"
#include "capturekit/tests/temp_folder.h"
#include "tunnelad/host.h"
#include "vga/vga.h"

extern char** environ;

namespace tunnelad {

using Bytes = std::vector<uint8_t>;

constexpr size_t kRawSize = kScreenPixels + 3 * kPaletteEntries;

struct RunResult {
  int status = -1;
  std::string errors;  // what the program wrote on stderr
};

// Runs the tool (or a copy of it at program); its standard output goes to outputFile.
inline RunResult RunCapture(const std::vector<std::string>& args,
                            const char* outputFile = "/dev/null",
                            std::string program = CAPTURE_TOOL) {
  std::filesystem::path errorsFile =
      std::filesystem::temp_directory_path() / ("capture-stderr-" + std::to_string(getpid()));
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
  std::filesystem::remove(errorsFile);
  return result;
}

inline Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Every name in a directory, hidden ones included.
inline std::set<std::string> Listing(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    names.insert(entry.path().lexically_relative(dir).string());
  return names;
}

// The raw file's frame as it looks, each pixel widened to scaleW x scaleH.
inline RgbImage RawToRgb(const Bytes& raw, int scaleW = 1, int scaleH = 1) {
  RgbImage image{kScreenWidth * scaleW, kScreenHeight * scaleH, {}};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      uint8_t index = raw[(y / scaleH) * kScreenWidth + x / scaleW];
      for (int c = 0; c < 3; ++c)
        image.rgb.push_back(vga::Dac6To8(raw[kScreenPixels + 3 * index + c]));
    }
  }
  return image;
}

class CaptureCli : public TempFolderTest {
 protected:
  // The raw file of one run, which must succeed.
  Bytes Raw(std::vector<std::string> args) {
    std::filesystem::path out = dir_ / "frame.raw";
    args.insert(args.end(), {"--raw", out.string()});
    RunResult run = RunCapture(args);
    EXPECT_EQ(run.status, 0) << run.errors;
    Bytes raw = ReadBytes(out);
    std::filesystem::remove(out);
    return raw;
  }
};

}  // namespace tunnelad
