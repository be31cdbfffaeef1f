#include "board/make.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bannerad/board_file/banner_board_file.h"
#include "bannerad/hosts/password_setting.h"
#include "bannerad/infoscreen.h"
#include "board/dos_programs.h"
#include "board/make_web.h"
#include "boardfile/board_texts.h"
#include "tunnelad/board_file/tunnel_board_file.h"

extern char** environ;

namespace board {

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgram = "board";

int Refuse(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  return 1;
}

// The installed share folder, found from this program's own place (bin/ beside share/).
fs::path ShareFolder() {
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "share" / "bbs-ads";
}

// A run of one capture tool installed beside this program, started without a shell.
struct CaptureRun {
  std::string tool;
  std::vector<std::string> arguments;
  pid_t pid = -1;
};

bool StartRun(CaptureRun& run) {
  const std::string path = (fs::read_symlink("/proc/self/exe").parent_path() / run.tool).string();
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (std::string& argument : run.arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return posix_spawn(&run.pid, path.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
}

// Waits for every run started; false at the first that did not end with status 0.
bool FinishRuns(std::vector<CaptureRun>& runs, std::string& error) {
  bool ok = true;
  for (CaptureRun& run : runs) {
    if (run.pid < 0) continue;
    int status = 0;
    while (waitpid(run.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (ok && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
      error = run.tool + " did not make its files";
      ok = false;
    }
  }
  return ok;
}

bool WriteFile(const fs::path& path, const std::string& bytes, std::string& error) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) error = path.string() + ": cannot be written";
  return static_cast<bool>(out);
}

}  // namespace

const char* MakeTimePassword() {
  const char* value = std::getenv(bannerad::kPasswordVariable);
  if (value == nullptr || bannerad::IsShowablePassword(value)) return value;
  std::fprintf(stderr, "%s: %s: %s; the programs show the mask\n", kProgram,
               bannerad::kPasswordVariable, bannerad::kPasswordRule);
  return nullptr;
}

namespace {

// Every file into folder, which exists and is empty.
bool MakeFiles(const MakeRequest& request, const std::string& boardText,
               const LoadedTunnelBoard& tunnel, const LoadedBannerBoard& banner,
               const fs::path& folder, std::string& error) {
  const fs::path share = ShareFolder();
  const char* password = MakeTimePassword();
  const std::string board = fs::absolute(request.boardPath).string();
  std::vector<CaptureRun> runs = {
      {"tunnelad-capture",
       {"--board", board, "--passes", "230", "--scale", "5x6", "--png", folder / "tunnelad.png"}},
      {"tunnelad-capture", {"--board", board, "--passes", "234", "--gif", folder / "tunnelad.gif"}},
      {"bannerad-capture",
       {"--board", board, "--frames", "22", "--scale", "3x4", "--png", folder / "bannerad.png",
        "--gif", folder / "bannerad.gif", "--ans", folder / "bannerad.ans", "--cast",
        folder / "bannerad.cast"}}};
  if (request.videos) {
    runs.push_back({"tunnelad-capture",
                    {"--board", board, "--passes", "234", "--video", folder / "tunnelad.mp4"}});
    runs.push_back({"bannerad-capture", {"--board", board, "--frames", "22", "--scale", "3x4",
                                         "--video", folder / "bannerad.mp4"}});
  }
  for (CaptureRun& run : runs)
    if (!StartRun(run)) {
      error = run.tool + " cannot be started beside " + kProgram;
      FinishRuns(runs, error);
      return false;
    }

  // The zip and the page while the captures run.
  DosTemplates templates;
  std::string zip;
  const bool others =
      ReadDosTemplates((share / "dos").string(), templates, error) &&
      DosZip(templates, tunnel.Board(), banner.Board(), password, zip, error) &&
      WriteFile(folder / "BBSADS.ZIP", zip, error) &&
      MakeWebPage(boardText,
                  boardfile::Cp437ToUtf8({banner.Board().name.text, banner.Board().name.length}),
                  share / "web", folder / "web", password == nullptr ? "" : password, error);
  std::string runError;
  const bool captured = FinishRuns(runs, runError);
  if (others && !captured) error = runError;
  return others && captured;
}

}  // namespace

int Make(const MakeRequest& request) {
  std::string boardText;
  std::unique_ptr<const LoadedTunnelBoard> tunnel;
  std::unique_ptr<const LoadedBannerBoard> banner;
  try {
    const boardfile::BoardFile file = boardfile::BoardFile::Read(request.boardPath);
    boardText = file.Text();
    tunnel = std::make_unique<const LoadedTunnelBoard>(file);
    banner = std::make_unique<const LoadedBannerBoard>(file);
  } catch (const boardfile::BoardFileError& e) {
    return boardfile::ReportBoardFileError(e);
  }

  // The folder is made beside its place and takes that place whole, the old one's files gone.
  const fs::path target = fs::absolute(request.folder).lexically_normal();
  const fs::path parent = target.parent_path();
  std::string pattern = (parent / ("." + target.filename().string() + ".XXXXXX")).string();
  if (fs::exists(target) && !fs::is_directory(target))
    return Refuse(request.folder + ": exists and is no folder");
  if (target.filename().empty() || mkdtemp(pattern.data()) == nullptr)
    return Refuse(request.folder + ": cannot make a folder beside it");
  const fs::path made = pattern;
  std::string error;
  if (!MakeFiles(request, boardText, *tunnel, *banner, made, error)) {
    fs::remove_all(made);
    return Refuse(error);
  }
  std::error_code ignored;
  fs::permissions(made, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec, ignored);
  const bool existed = fs::exists(target);
  if (existed ? renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0
              : rename(made.c_str(), target.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    fs::remove_all(made);
    return Refuse(request.folder + ": " + reason);
  }
  if (existed) fs::remove_all(made);
  return 0;
}

}  // namespace board
