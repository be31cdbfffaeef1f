// The maker page's module: what board make does for one board file, in the browser. The page's
// worker puts the board file and the templates in the module's file system and calls these;
// each does what the board tool or the capture tool does with the same arguments, through the
// same functions, so the files it leaves are byte for byte the tools' own.
#include <emscripten/emscripten.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bannerad/board_file/banner_board_file.h"
#include "bannerad/board_file/banner_board_writer.h"
#include "bannerad/hosts/password_setting.h"
#include "bannerad/infoscreen.h"
#include "boardfile/board_file.h"
#include "boardfile/board_texts.h"
#include "programs/board/capture_plan.h"
#include "programs/board/dos_programs.h"
#include "programs/board/make_web.h"
#include "programs/board/new_board.h"
#include "programs/board/windows_programs.h"
#include "tunnelad/board_file/tunnel_board_file.h"
#include "tunnelad/board_file/tunnel_board_writer.h"

int tunnelad_capture_main(int argc, char** argv);
int bannerad_capture_main(int argc, char** argv);

namespace {

// What the last call returns to the page, kept until the next.
std::string gAnswer;

const char* Answer(std::string text) {
  gAnswer = std::move(text);
  return gAnswer.c_str();
}

// A password the programs would show, or null (as board make takes BANNERAD_PASSWORD).
const char* Showable(const char* password) {
  return password != nullptr && bannerad::IsShowablePassword(password) ? password : nullptr;
}

// bytes written to the file at path: "" or what went wrong.
std::string Written(const char* path, const std::string& bytes) {
  std::ofstream stream(path, std::ios::binary);
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  stream.close();
  return stream ? "" : std::string(path) + ": cannot be written";
}

// A zip of the board at path into out, which make makes from the board's two ads and the
// password they may show: "" or what went wrong.
template <typename Make>
const char* ZipInto(const char* path, const char* password, const char* out, Make make) {
  try {
    const boardfile::BoardFile file = boardfile::BoardFile::Read(path);
    const tunnelad::LoadedTunnelBoard tunnel(file);
    const bannerad::LoadedBannerBoard banner(file);
    std::string zip, error;
    if (!make(tunnel.Board(), banner.Board(), Showable(password), zip, error)) return Answer(error);
    return Answer(Written(out, zip));
  } catch (const boardfile::BoardFileError& e) {
    return Answer(e.what());
  }
}

}  // namespace

extern "C" {

// board new's text.
EMSCRIPTEN_KEEPALIVE const char* maker_new() { return Answer(board::NewBoardText()); }

// board check PATH: the fault's one line, or "" for a board both ads take.
EMSCRIPTEN_KEEPALIVE const char* maker_check(const char* path) {
  try {
    const boardfile::BoardFile file = boardfile::BoardFile::Read(path);
    tunnelad::TunnelBoardSource(file);
    bannerad::BannerBoardSource(file);
  } catch (const boardfile::BoardFileError& e) {
    return Answer(e.what());
  }
  return Answer("");
}

// BBSADS.ZIP of the board at path into out, from the DOS templates in folder: "" or what went
// wrong.
EMSCRIPTEN_KEEPALIVE const char* maker_zip(const char* path, const char* templates,
                                           const char* password, const char* out) {
  return ZipInto(
      path, password, out,
      [templates](const tunnelad::TunnelBoard& tunnel, const bannerad::BannerBoard& banner,
                  const char* shown, std::string& zip, std::string& error) {
        board::DosTemplates found;
        return board::ReadDosTemplates(templates, found, error) &&
               board::DosZip(found, tunnel, banner, shown, zip, error);
      });
}

// BBSADS-WIN.ZIP of the board at path into out, from the Windows templates in folder, as
// board make writes it where the Windows programs are installed: "" or what went wrong.
EMSCRIPTEN_KEEPALIVE const char* maker_windows_zip(const char* path, const char* templates,
                                                   const char* password, const char* out) {
  return ZipInto(
      path, password, out,
      [templates](const tunnelad::TunnelBoard& tunnel, const bannerad::BannerBoard& banner,
                  const char* shown, std::string& zip, std::string& error) {
        return board::WindowsZip(templates, tunnel, banner, shown, zip, error);
      });
}

// The gzip file at from unpacked into to: "" or what went wrong. The page carries the Windows
// templates gzipped, as they are most of its size.
EMSCRIPTEN_KEEPALIVE const char* maker_gunzip(const char* from, const char* to) {
  std::ifstream in(from, std::ios::binary);
  std::string packed(std::istreambuf_iterator<char>(in), {});
  if (!in.good() && !in.eof()) return Answer(std::string(from) + ": cannot be read");
  z_stream stream{};
  // 16 more than the window's bits: a gzip header and trailer around the deflate stream.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return Answer("zlib: inflateInit2 failed");
  stream.next_in = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_in = static_cast<uInt>(packed.size());
  std::string bytes;
  int result = Z_OK;
  while (result == Z_OK) {
    char buffer[1 << 16];
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    result = inflate(&stream, Z_NO_FLUSH);
    bytes.append(buffer, sizeof buffer - stream.avail_out);
  }
  inflateEnd(&stream);
  // Anything but the stream's end, with nothing after it, is a file cut short or changed.
  if (result != Z_STREAM_END || stream.avail_in != 0)
    return Answer(std::string(from) + ": not a whole gzip file");
  return Answer(Written(to, bytes));
}

// The board's web page into out (index.html, board.toml and the single-file page) from the
// ad page's files in templates: "" or what went wrong.
EMSCRIPTEN_KEEPALIVE const char* maker_page(const char* path, const char* templates,
                                            const char* password, const char* out) {
  try {
    const boardfile::BoardFile file = boardfile::BoardFile::Read(path);
    const bannerad::LoadedBannerBoard banner(file);
    const char* shown = Showable(password);
    std::string error;
    if (!board::MakeWebPage(
            file.Text(),
            boardfile::Cp437ToUtf8({banner.Board().name.text, banner.Board().name.length}),
            templates, out, shown == nullptr ? "" : shown, error))
      return Answer(error);
  } catch (const boardfile::BoardFileError& e) {
    return Answer(e.what());
  }
  return Answer("");
}

// board make's capture runs for the board file at path (capture_plan.h), one a line: the tool,
// then its arguments, then "|" and the files it writes, each word after a tab. Empty when the
// file has a fault.
EMSCRIPTEN_KEEPALIVE const char* maker_plans(const char* path) {
  std::string lines;
  try {
    const boardfile::BoardFile file = boardfile::BoardFile::Read(path);
    const tunnelad::LoadedTunnelBoard tunnel(file);
    const bannerad::LoadedBannerBoard banner(file);
    for (const board::CapturePlan& plan : board::CapturePlans(tunnel.Board(), banner.Board(),
                                                              /*videos=*/false)) {
      lines += plan.tool;
      for (const std::string& argument : plan.arguments) lines += "\t" + argument;
      lines += "\t|";
      for (const std::string& output : plan.outputs) lines += "\t" + output;
      lines += "\n";
    }
  } catch (const boardfile::BoardFileError&) {
    return Answer("");
  }
  return Answer(lines);
}

// One capture tool's run (tool "tunnelad" or "bannerad"), with its arguments one a line and
// BANNERAD_PASSWORD set to password when it is not empty: the tool's exit status.
EMSCRIPTEN_KEEPALIVE int maker_capture(const char* tool, const char* lines, const char* password) {
  const std::string name = std::string(tool) + "-capture";
  std::vector<std::string> words = {name};
  for (std::string rest = lines; !rest.empty();) {
    const size_t end = rest.find('\n');
    words.push_back(rest.substr(0, end));
    rest = end == std::string::npos ? "" : rest.substr(end + 1);
  }
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  if (*password != '\0')
    setenv(bannerad::kPasswordVariable, password, 1);
  else
    unsetenv(bannerad::kPasswordVariable);
  const int argc = static_cast<int>(words.size());
  return name == "tunnelad-capture" ? tunnelad_capture_main(argc, argv.data())
                                    : bannerad_capture_main(argc, argv.data());
}

}  // extern "C"
