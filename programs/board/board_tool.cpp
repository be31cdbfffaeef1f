// board: the sysop's tool for board files. "new" writes the built-in boards as a commented
// file to start from, "check" reads a file as both ads would, "make" writes every file to post
// or upload for one board from the installed templates (programs/board/make.h), "zip" and
// "fill" the DOS programs alone, and "source" turns a file into the C++ sources that the web
// build compiles in place of a parser.
//
// A board file with a fault ends the tool with its one line, FILE:LINE:COLUMN: what is wrong,
// and status 2; the files it writes appear whole or not at all.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bannerad/board_file/banner_board_file.h"
#include "bannerad/board_file/banner_board_writer.h"
#include "bannerad/content.h"
#include "bannerad/hosts/password_setting.h"
#include "boardfile/board_file.h"
#include "boardfile/board_texts.h"
#include "cli/arguments.h"
#include "cli/exit_status.h"
#include "cli/output_files.h"
#include "programs/board/dos_programs.h"
#include "programs/board/make.h"
#include "programs/board/make_web.h"
#include "programs/board/new_board.h"
#include "programs/board/same_board.h"
#include "programs/board/windows_programs.h"
#include "programs/board/zip_texts.h"
#include "tunnelad/board_file/tunnel_board_file.h"
#include "tunnelad/board_file/tunnel_board_writer.h"
#include "tunnelad/content.h"

namespace {

constexpr const char* kProgram = "board";
// main, Source, Zip and the make branch all hand this one text to cli::FinishParse. It repeats
// values that the code sets elsewhere, such as the 600 seconds of --timeout, so a change to one
// needs a change to the other.
constexpr const char* kUsage =
    "usage: board new FILE\n"
    "       board check FILE\n"
    "       board make FILE DIR [--videos] [--timeout SECONDS]\n"
    "       board zip (FILE|--built-in) OUT.ZIP [--templates DIR]\n"
    "       board fill FILE PROGRAM.COM|PROGRAM.EXE...\n"
    "       board source FILE [--tunnelad OUT.cpp] [--bannerad OUT.cpp]\n"
    "Writes, checks and compiles board files, the TOML files that hold the texts of both ads.\n"
    "\n"
    "  new FILE     writes a commented board file to edit: one board, its name, number and\n"
    "               sysop in [board], and what only each ad shows in its own table; FILE\n"
    "               must not exist yet\n"
    "  check FILE   reads FILE as tunnelad and bannerad would, and says what is wrong; a\n"
    "               file whose two ads name different boards or numbers is one line of\n"
    "               warning, with status 0\n"
    "  make FILE DIR  writes into the folder DIR every file to post or upload for FILE's\n"
    "               board: BBSADS.ZIP (TUNNELAD.COM, BANNERAD.COM, FILE_ID.DIZ,\n"
    "               README.TXT), tunnelad.png, tunnelad.gif, bannerad.png, bannerad.gif,\n"
    "               bannerad.ans, bannerad.cast and the web page in web/; --videos adds\n"
    "               tunnelad.mp4 and bannerad.mp4. A new DIR appears whole or not at all;\n"
    "               in one that exists, only files an earlier make wrote are replaced, and\n"
    "               a make that would overwrite any other file is refused. The capture\n"
    "               tools are stopped after --timeout seconds (600)\n"
    "  zip FILE OUT.ZIP  writes BBSADS.ZIP alone, from the installed DOS programs or from\n"
    "               those in --templates DIR; --built-in for FILE, the built-in boards\n"
    "  fill FILE PROGRAM...  puts FILE's board into each DOS program (.COM) or Windows\n"
    "               program (.exe) given, in place\n"
    "  source FILE  writes FILE's boards as C++ sources, defining kBoardFileTunnelBoard\n"
    "               (--tunnelad) and kBoardFileBannerBoard (--bannerad)\n"
    "\n"
    "A fault of the board file is one line, FILE:LINE:COLUMN: what is wrong; it, and any\n"
    "bad argument, ends the tool with status 2 and no file written; a file that cannot be\n"
    "made, with status 1. make and zip put BANNERAD_PASSWORD, when it is 7 capital letters\n"
    "A-Z, into BANNERAD.COM and the page as the new-user password they show unless their own\n"
    "setting says otherwise. board --help prints this text, board --version the tool's\n"
    "version.\n";

// One file for Write to make. An empty path means the file is not wanted, which lets a caller list
// every possible output and leave the choice to the paths.
struct Output {
  const char* option;
  std::string path;
  std::string text;
};

// Opens and fills every wanted file before the single Commit at the end. If the second of two
// files fails, the function returns with the first one written but not committed.
int Write(std::initializer_list<Output> wanted) {
  cli::OutputFiles outputs;
  for (const Output& output : wanted) {
    if (output.path.empty()) continue;
    std::FILE* stream = outputs.Open(output.option, output.path);
    if (stream == nullptr) return cli::ReportProblem(kProgram, outputs.Failure());
    // The length comes from the string, not from a terminator, because Zip sends archive bytes
    // through here and these can hold zeros. A short count is the failure, and errno is passed on
    // at once, before another call can change it.
    if (std::fwrite(output.text.data(), 1, output.text.size(), stream) != output.text.size())
      return cli::ReportProblem(kProgram, outputs.Fail(stream, errno));
  }
  if (!outputs.Commit()) return cli::ReportProblem(kProgram, outputs.Failure());
  return 0;
}

// Refuses any path that stat can find, a folder included, so an edited board file is not replaced
// by the built-in texts.
int New(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) == 0)
    return cli::ReportProblem(kProgram, {path, "exists already; board new writes only new files"});
  return Write({{"new", path, board::NewBoardText()}});
}

// The caller passes argc - 2 and argv + 2. For "board source a.toml --tunnelad t.cpp", argc is 5
// and becomes 3, argv[0] is a.toml, and parsing starts at --tunnelad. The board file is read
// before this is entered, so its fault is told ahead of a bad option.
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
  // Both texts are built before Write opens a file, so a BoardFileError thrown on the way leaves
  // nothing begun. The source of an ad that was not asked for is not generated.
  return Write(
      {{"--tunnelad", tunnelPath, tunnelPath.empty() ? "" : tunnelad::TunnelBoardSource(file)},
       {"--bannerad", bannerPath, bannerPath.empty() ? "" : bannerad::BannerBoardSource(file)}});
}

// The board's two blocks, ready for any DOS program of either ad.
struct Payloads {
  std::string tunnel, banner;
};
// The loaded boards end with this function; what it returns are strings that hold their own bytes.
Payloads BoardPayloads(const boardfile::BoardFile& file, const char* password) {
  const tunnelad::LoadedTunnelBoard tunnel(file);
  const bannerad::LoadedBannerBoard banner(file);
  return {board::TunnelPayload(tunnel.Board()), board::BannerPayload(banner.Board(), password)};
}

// Works on all the programs as one batch: each is read, filled in memory and written to its
// output, and Commit comes after the last. When the third of three programs has no block to fill,
// the first two are not committed either.
int Fill(const boardfile::BoardFile& file, int count, char** programs) {
  const Payloads payloads = BoardPayloads(file, nullptr);
  cli::OutputFiles outputs;
  for (int i = 0; i < count; ++i) {
    // A program that cannot be read, or holds no block to fill, is a bad argument.
    std::string program, filled, error;
    // The kind decides only how the program is read: a Windows program has its own size limit and
    // its own name in the error, a DOS program the defaults of ReadProgram. Filling is the same
    // call for both.
    const bool windows = board::IsWindowsProgram(programs[i]);
    // The order matters: FillProgram needs the bytes that ReadProgram put into program. The ||
    // stops at the first failure, so error holds the message of the step that failed.
    if (!(windows ? board::ReadProgram(programs[i], program, error, board::kMaxWindowsProgramBytes,
                                       "a Windows program")
                  : board::ReadProgram(programs[i], program, error)) ||
        !board::FillProgram(program, payloads.tunnel, payloads.banner, filled, error))
      return cli::ReportProblem(kProgram, {programs[i], error});
    // The output has the path of the input. That works because the whole program is already in
    // memory by now.
    std::FILE* stream = outputs.Open("fill", programs[i]);
    // From here on a failure lies in writing, not in the argument, hence kExitNotMade in place of
    // the default status used above.
    if (stream == nullptr)
      return cli::ReportProblem(kProgram, outputs.Failure(), cli::kExitNotMade);
    if (std::fwrite(filled.data(), 1, filled.size(), stream) != filled.size())
      return cli::ReportProblem(kProgram, outputs.Fail(stream, errno), cli::kExitNotMade);
  }
  if (!outputs.Commit()) return cli::ReportProblem(kProgram, outputs.Failure(), cli::kExitNotMade);
  return 0;
}

// Takes boards already loaded, not a file, so that --built-in can come here with no board file at
// all. As in Source, argv[0] is the board argument and is skipped by the parser.
int Zip(const tunnelad::TunnelBoard& tunnel, const bannerad::BannerBoard& banner,
        const board::ZipTexts& texts, int argc, char** argv) {
  // The installed templates are found from the running program's own path: /usr/bin/board gives
  // /usr/share/bbs-ads/dos. --templates replaces this value during the parse below.
  std::string templates =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "share" /
       "bbs-ads" / "dos")
          .string();
  std::vector<std::string> plain;
  cli::OptionParser parser;
  parser.Add("--templates", [&](const std::string& value) {
    templates = value;
    return std::string();
  });
  parser.TakePlainArguments(plain);
  cli::ArgumentProblem problem;
  const cli::OptionParser::Result result = parser.Parse(argc, argv, problem);
  if (result != cli::OptionParser::Result::kRun)
    return cli::FinishParse(result, kProgram, kUsage, problem);
  // The board argument is not counted here, as the parser skipped it: "board zip a.toml OUT.ZIP"
  // leaves one plain argument.
  if (plain.size() != 1) return cli::ReportProblem(kProgram, {"zip", "takes one zip to write"});
  board::DosTemplates found;
  std::string zip, error;
  const char* password = board::MakeTimePassword();
  if (!board::ReadDosTemplates(templates, found, error))
    return cli::ReportProblem(kProgram, {"zip", error}, cli::kExitNotMade);
  // Has to stand between the two calls around it: found must be read before the board's texts can
  // go into it, and DosZip packs what it then holds.
  board::UseZipTexts(texts, found);
  if (!board::DosZip(found, tunnel, banner, password, zip, error))
    return cli::ReportProblem(kProgram, {"zip", error}, cli::kExitNotMade);
  // The archive is complete in memory before the output is opened, so a failure in the steps above
  // does not touch an existing zip.
  return Write({{"zip", plain[0], zip}});
}

// make-web FILE TEMPLATES OUT, left out of the usage: the web page of FILE's board from the
// built page in TEMPLATES, into OUT, with the new-user password of BANNERAD_PASSWORD when set.
int MakeWeb(const std::string& path, int argc, char** argv) {
  // Unlike Source and Zip, this gets main's arguments unshifted: program, make-web, FILE,
  // TEMPLATES and OUT make 5, which puts TEMPLATES at argv[3] and OUT at argv[4].
  if (argc != 5) return cli::ReportProblem(kProgram, {"make-web", "FILE TEMPLATES OUT"});
  const boardfile::BoardFile file = boardfile::BoardFile::Read(path);
  const bannerad::LoadedBannerBoard banner(file);
  const std::string& text = file.Text();
  const char* password = std::getenv(bannerad::kPasswordVariable);
  std::string error;
  // The board keeps its name in code page 437 and with a length, so it is converted for the page.
  // An unset password variable is passed on as an empty string, not as null.
  if (!board::MakeWebPage(
          text, boardfile::Cp437ToUtf8({banner.Board().name.text, banner.Board().name.length}),
          argv[3], argv[4], password == nullptr ? "" : password, error))
    return cli::ReportProblem(kProgram, {"make-web", error});
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // An option before the command: --help, --version, or one to refuse by its name.
  if (argc >= 2 && argv[1][0] == '-') {
    // A count of 2 shows the parser only argv[1], so whatever follows the option is not looked at.
    cli::ArgumentProblem problem;
    const cli::OptionParser::Result result = cli::OptionParser().Parse(2, argv, problem);
    return cli::FinishParse(result, kProgram, kUsage, problem);
  }
  // Past this point argv[1] and argv[2] exist. "board check" alone has an argc of 2 and stops
  // here.
  if (argc < 3)
    return cli::ReportProblem(kProgram, {"arguments", "a command and a board file (see --help)"});
  const std::string command = argv[1];
  const std::string path = argv[2];
  // Handled before the try block because it reads no board file; its path must not exist yet.
  if (command == "new") {
    // With argc at least 3, any other count means there is an argv[3] to name in the message.
    if (argc != 3) return cli::ReportProblem(kProgram, {argv[3], "board new takes one file"});
    return New(path);
  }
  try {
    if (command == "check") {
      if (argc != 3) return cli::ReportProblem(kProgram, {argv[3], "board check takes one file"});
      const boardfile::BoardFile file = boardfile::BoardFile::Read(path);
      // The generated sources are dropped. The calls are made for the faults they throw, which the
      // catch below turns into the one line and status 2.
      tunnelad::TunnelBoardSource(file);
      bannerad::BannerBoardSource(file);
      // Both ads can show the file; that they still show one board is the sysop's choice.
      const bannerad::LoadedBannerBoard banner(file);
      board::ReadZipTexts(file, banner.Board());
      const std::string different =
          board::DifferentBoards(tunnelad::LoadedTunnelBoard(file).Board(), banner.Board());
      // The result of ReportProblem is ignored on purpose: a difference between the boards is a
      // warning, and the status stays 0.
      if (!different.empty()) cli::ReportProblem(kProgram, {path, "warning: " + different});
      return 0;
    }
    if (command == "source") return Source(boardfile::BoardFile::Read(path), argc - 2, argv + 2);
    if (command == "make-web") return MakeWeb(path, argc, argv);
    if (command == "make") {
      board::MakeRequest request;
      request.boardPath = path;
      std::vector<std::string> plain;
      cli::OptionParser parser;
      parser.AddFlag("--videos", request.videos);
      // The upper limit of 86400 seconds is one day. request.seconds keeps its own default when
      // the option is not given.
      parser.AddWholeNumber("--timeout", 1, 86400, request.seconds);
      parser.TakePlainArguments(plain);
      cli::ArgumentProblem problem;
      const cli::OptionParser::Result result = parser.Parse(argc - 2, argv + 2, problem);
      if (result != cli::OptionParser::Result::kRun)
        return cli::FinishParse(result, kProgram, kUsage, problem);
      if (plain.size() != 1)
        return cli::ReportProblem(kProgram, {"make", "takes a board file and one folder"});
      request.folder = plain[0];
      return board::Make(request);
    }
    // Must come before the general zip branch, which would try to read a board file named
    // --built-in. The option test at the top of main does not catch it, as that looks only at
    // argv[1].
    if (command == "zip" && path == "--built-in")
      return Zip(tunnelad::kBuiltInBoard, bannerad::kBuiltInBoard, {}, argc - 2, argv + 2);
    if (command == "zip") {
      const boardfile::BoardFile file = boardfile::BoardFile::Read(path);
      const bannerad::LoadedBannerBoard banner(file);
      // The temporary LoadedTunnelBoard lives until the end of this full expression, so its board
      // stays valid while Zip runs. Storing the reference and calling Zip in a later statement
      // would leave it dangling.
      return Zip(tunnelad::LoadedTunnelBoard(file).Board(), banner.Board(),
                 board::ReadZipTexts(file, banner.Board()), argc - 2, argv + 2);
    }
    if (command == "fill") {
      if (argc < 4) return cli::ReportProblem(kProgram, {"fill", "takes at least one program"});
      // Skips the program's name, the command and the board file: "board fill a.toml X.COM" has an
      // argc of 4 and passes a count of 1, starting at X.COM.
      return Fill(boardfile::BoardFile::Read(path), argc - 3, argv + 3);
    }
  } catch (const boardfile::BoardFileError& e) {
    // The exception's text is already the whole line with file, line and column, so it is printed
    // as it is and not through ReportProblem.
    std::fprintf(stderr, "%s\n", e.what());
    return cli::kExitUsage;
  }
  // Reached when no command matched. The second argument has not been opened by then, so a
  // mistyped command is reported even if the board file has a fault too.
  return cli::ReportProblem(kProgram,
                            {command, "is not a command: new, check, make, zip, fill or source"});
}
