/*
 * Recognises Windows programs by file name and builds a board's zip from a folder of templates.
 * WindowsZip walks a fixed list of entries: those named .exe are read and filled with the board's
 * payloads, the others are taken byte for byte. The first failure ends the walk with the path in
 * error.
 */
#include "programs/board/windows_programs.h"

#include <fstream>
#include <iterator>

#include "programs/board/dos_programs.h"
#include "programs/board/zip_archive.h"

namespace board {

bool IsWindowsProgram(std::string_view path) {
  constexpr std::string_view kSuffix = ".exe";
  // Without this a shorter path would make the start of substr wrap around and throw.
  if (path.size() < kSuffix.size()) return false;
  const std::string_view end = path.substr(path.size() - kSuffix.size());
  // Setting bit 0x20 lowers a capital, 'E' 0x45 to 'e' 0x65, and leaves '.' 0x2E as it is.
  for (size_t i = 0; i < kSuffix.size(); ++i)
    if ((end[i] | 0x20) != kSuffix[i]) return false;
  return true;
}

bool WindowsZip(const std::string& folder, const tunnelad::TunnelBoard& tunnel,
                const bannerad::BannerBoard& banner, const char* password, std::string& zip,
                std::string& error) {
  // In the order and under the names of bbs-ads-windows.zip.
  ZipEntry entries[] = {{"tunnelad.exe", {}},
                        {"bannerad.exe", {}},
                        {"README.TXT", {}},
                        {"NOTICE.TXT", {}},
                        {"LICENSES/CC-BY-SA-4.0.TXT", {}},
                        {"LICENSES/LIBTELNET.TXT", {}},
                        {"LICENSES/MINGW-W64.TXT", {}}};
  const std::string tunnelPayload = TunnelPayload(tunnel);
  const std::string bannerPayload = BannerPayload(banner, password);
  for (ZipEntry& entry : entries) {
    const std::string path = folder + "/" + entry.name;
    if (IsWindowsProgram(entry.name)) {
      std::string program;
      if (!ReadProgram(path, program, error, kMaxWindowsProgramBytes, "a Windows program") ||
          !FillProgram(program, tunnelPayload, bannerPayload, entry.bytes, error)) {
        error = path + ": " + error;
        return false;
      }
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    entry.bytes = std::string(std::istreambuf_iterator<char>(in), {});
    // The iterators read the stream's buffer and leave its state alone, so this catches a file
    // that did not open, while an empty one passes.
    if (!in.good() && !in.eof()) {
      error = path + ": cannot be read";
      return false;
    }
  }
  // Assigned only once every entry is ready, so a failed call leaves zip as it was.
  zip = ZipArchive(entries);
  return true;
}

}  // namespace board
