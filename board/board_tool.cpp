// board: the sysop's tool for board files. "new" writes the built-in boards as a commented
// file to start from, "check" reads a file as both ads would, and "source" turns one into the
// C++ sources that the DOS and web builds compile in place of a parser.
//
// A board file with a fault ends the tool with its one line, FILE:LINE:COLUMN: what is wrong,
// and status 2; the files it writes appear whole or not at all.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "cli/exit_status.h"
#include "boardfile/board_file.h"
#include "boardfile/board_sources.h"
#include "cli/arguments.h"
#include "cli/output_files.h"
#include "bannerad/board_file/banner_board_file.h"
#include "bannerad/hosts/password_setting.h"
#include "board/make_web.h"
#include "boardfile/board_texts.h"

namespace {

constexpr const char* kProgram = "board";
constexpr const char* kUsage =
    "usage: board new FILE\n"
    "       board check FILE\n"
    "       board source FILE [--tunnelad OUT.cpp] [--bannerad OUT.cpp]\n"
    "Writes, checks and compiles board files, the TOML files that hold the texts of both ads.\n"
    "\n"
    "  new FILE     writes the built-in boards as a commented board file to edit; FILE must\n"
    "               not exist yet\n"
    "  check FILE   reads FILE as tunnelad and bannerad would, and says what is wrong\n"
    "  source FILE  writes FILE's boards as C++ sources, defining kBoardFileTunnelBoard\n"
    "               (--tunnelad) and kBoardFileBannerBoard (--bannerad)\n"
    "\n"
    "A fault of the board file is one line, FILE:LINE:COLUMN: what is wrong; it, and any\n"
    "bad argument, ends the tool with status 2 and no file written. board --help prints this\n"
    "text, board --version the tool's version.\n";

constexpr const char* kFileHeader =
    "# A board file: the texts of both ads, tunnelad and bannerad, for one board. Edit the\n"
    "# texts between the quotes; every character must be one of code page 437 (letters with\n"
    "# accents, box drawing, the small square \xE2\x96\xA0 and the dot \xC2\xB7 are), and each "
    "text keeps\n"
    "# the limits its comment gives. Check it with: board check FILE\n"
    "\n";

struct Output {
  const char* option;
  std::string path;
  std::string text;
};

int Write(std::initializer_list<Output> wanted) {
  cli::OutputFiles outputs;
  for (const Output& output : wanted) {
    if (output.path.empty()) continue;
    std::FILE* stream = outputs.Open(output.option, output.path);
    if (stream == nullptr) return cli::ReportProblem(kProgram, outputs.Failure());
    if (std::fwrite(output.text.data(), 1, output.text.size(), stream) != output.text.size())
      return cli::ReportProblem(kProgram, outputs.Fail(stream, errno));
  }
  if (!outputs.Commit()) return cli::ReportProblem(kProgram, outputs.Failure());
  return 0;
}

int New(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) == 0)
    return cli::ReportProblem(kProgram, {path, "exists already; board new writes only new files"});
  return Write({{"new", path,
                 kFileHeader + boardfile::BuiltInTunnelSection() + "\n" +
                     boardfile::BuiltInBannerSection()}});
}

int Source(const boardfile::BoardFile& file, int argc, char** argv) {
  std::string tunnelPath, bannerPath;
  cli::OptionParser parser;
  parser.AddFileName("--tunnelad", tunnelPath);
  parser.AddFileName("--bannerad", bannerPath);
  cli::ArgumentProblem problem;
  // The parser skips its first argument, the program's name; here that is the board file.
  const cli::OptionParser::Result result = parser.Parse(argc, argv, problem);
  if (result != cli::OptionParser::Result::kRun)
    return cli::FinishParse(result, kProgram, kUsage, problem);
  if (tunnelPath.empty() && bannerPath.empty())
    return cli::ReportProblem(kProgram,
                              {"source", "nothing to write: give --tunnelad or --bannerad"});
  return Write(
      {{"--tunnelad", tunnelPath, tunnelPath.empty() ? "" : boardfile::TunnelBoardSource(file)},
       {"--bannerad", bannerPath, bannerPath.empty() ? "" : boardfile::BannerBoardSource(file)}});
}

// make-web FILE TEMPLATES OUT, left out of the usage: the web page of FILE's board from the
// built page in TEMPLATES, into OUT, with the new-user password of BANNERAD_PASSWORD when set.
int MakeWeb(const std::string& path, int argc, char** argv) {
  if (argc != 5) return cli::ReportProblem(kProgram, {"make-web", "FILE TEMPLATES OUT"});
  const LoadedBannerBoard banner(boardfile::BoardFile::Read(path));
  std::ifstream in(path, std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  const char* password = std::getenv(bannerad::kPasswordVariable);
  std::string error;
  if (!board::MakeWebPage(text, boardfile::Cp437ToUtf8({banner.Board().name.text,
                                                        banner.Board().name.length}),
                          argv[3], argv[4], password == nullptr ? "" : password, error))
    return cli::ReportProblem(kProgram, {"make-web", error});
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // An option before the command: --help, --version, or one to refuse by its name.
  if (argc >= 2 && argv[1][0] == '-') {
    cli::ArgumentProblem problem;
    const cli::OptionParser::Result result = cli::OptionParser().Parse(2, argv, problem);
    return cli::FinishParse(result, kProgram, kUsage, problem);
  }
  if (argc < 3)
    return cli::ReportProblem(kProgram, {"arguments", "a command and a board file (see --help)"});
  const std::string command = argv[1];
  const std::string path = argv[2];
  if (command == "new") {
    if (argc != 3) return cli::ReportProblem(kProgram, {argv[3], "board new takes one file"});
    return New(path);
  }
  try {
    if (command == "check") {
      if (argc != 3) return cli::ReportProblem(kProgram, {argv[3], "board check takes one file"});
      const boardfile::BoardFile file = boardfile::BoardFile::Read(path);
      boardfile::TunnelBoardSource(file);
      boardfile::BannerBoardSource(file);
      return 0;
    }
    if (command == "source") return Source(boardfile::BoardFile::Read(path), argc - 2, argv + 2);
    if (command == "make-web") return MakeWeb(path, argc, argv);
  } catch (const boardfile::BoardFileError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return cli::kExitUsage;
  }
  return cli::ReportProblem(kProgram, {command, "is not a command: new, check or source"});
}
