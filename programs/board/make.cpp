/*
 * Builds the files of one board in a staging folder and installs them in the target folder only
 * when the set is complete. Make reads the board file, finds and locks the target folder, and
 * checks the names it is about to write before MakeFiles starts any work. MakeFiles starts the
 * capture tools, writes the zips and the web page itself, and then waits for the tools. Its
 * outcome travels back in a Made value, and Make removes the staging folder before it prints an
 * error or ends by a signal.
 */
#include "programs/board/make.h"

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bannerad/board_file/banner_board_file.h"
#include "bannerad/hosts/password_setting.h"
#include "bannerad/hosts/terminal/password_file.h"
#include "bannerad/infoscreen.h"
#include "boardfile/board_texts.h"
#include "cli/exit_status.h"
#include "programs/board/capture_plan.h"
#include "programs/board/capture_runs.h"
#include "programs/board/dos_programs.h"
#include "programs/board/made_folder.h"
#include "programs/board/make_web.h"
#include "programs/board/windows_programs.h"
#include "programs/board/zip_texts.h"
#include "tunnelad/board_file/tunnel_board_file.h"

namespace board {

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgram = "board";

// Returns the status it is given, so a caller can print its one line and leave in a single return
// statement.
int Refuse(const std::string& message, int status = cli::kExitNotMade) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  return status;
}

// The files every make writes, looked at before anything is made so that a folder that holds
// someone else's file of one of these names is refused at once; the page's other files are
// looked at once they are made.
fs::path ShareFolder();

// The conditional names follow the conditions under which MakeFiles writes those files: videos
// asked for, a password set, Windows programs installed. A file added there needs its name here
// too, or a clash with it is found only after the captures have run.
std::vector<std::string> KnownOutputs(bool videos, const char* password) {
  std::vector<std::string> names = {"BBSADS.ZIP",       "tunnelad.png",          "tunnelad.gif",
                                    "bannerad.png",     "bannerad.gif",          "bannerad.ans",
                                    "bannerad.cast",    "web/index.html",        "web/board.toml",
                                    "web/bbs-ads.html", "web/bbs-ads-maker.html"};
  if (videos) names.insert(names.end(), {"tunnelad.mp4", "bannerad.mp4"});
  if (password != nullptr) names.push_back(bannerad::kPasswordFileName);
  if (fs::is_directory(ShareFolder() / "windows")) names.push_back("BBSADS-WIN.ZIP");
  return names;
}

// Stops at the first path that is refused, so error speaks of that one alone. A null boardFile
// means the board file's stat failed.
bool MayWriteAll(const OwnFiles& own, const MadeFolder& folder,
                 const std::vector<std::string>& paths, const struct stat* boardFile,
                 std::string& error) {
  for (const std::string& path : paths)
    if (!own.MayWrite(folder, path, boardFile, error)) return false;
  return true;
}

// The installed share folder, found from this program's own place (bin/ beside share/).
fs::path ShareFolder() {
  // Two parents are taken, one for the program's name and one for bin: /usr/local/bin/board gives
  // /usr/local/share/bbs-ads.
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "share" / "bbs-ads";
}

// The stream is closed before it is tested, because buffered bytes may fail to reach the disk only
// then. A failed open ends in the same test.
bool WriteFile(const fs::path& path, const std::string& bytes, std::string& error) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) error = path.string() + ": cannot be written";
  return static_cast<bool>(out);
}

// BBSADS-WIN.ZIP, where the Windows programs are installed.
bool MakeWindowsZip(const fs::path& share, const tunnelad::TunnelBoard& tunnel,
                    const bannerad::BannerBoard& banner, const char* password,
                    const fs::path& folder, std::string& error) {
  // Having no Windows programs counts as success, so the chain in MakeFiles goes on without this
  // zip.
  if (!fs::is_directory(share / "windows")) return true;
  std::string zip;
  return WindowsZip((share / "windows").string(), tunnel, banner, password, zip, error) &&
         WriteFile(folder / "BBSADS-WIN.ZIP", zip, error);
}

}  // namespace

const char* MakeTimePassword() {
  const char* value = std::getenv(bannerad::kPasswordVariable);
  // Unset and showable share this return. The pointer leads into the environment itself and is no
  // copy, so the variable must stay unchanged while it is in use.
  if (value == nullptr || bannerad::IsShowablePassword(value)) return value;
  std::fprintf(stderr, "%s: %s: %s; the programs show the mask\n", kProgram,
               bannerad::kPasswordVariable, bannerad::kPasswordRule);
  return nullptr;
}

namespace {

// What became of making the files.
struct Made {
  // Stays false until the last step of MakeFiles, so every early return reports failure without
  // having to say so.
  bool ok = false;
  int signal = 0;  // an ending signal that stopped it
  std::string error;
};

// Every file into folder, which exists and is empty. The capture tools run while the zip and
// the page are written.
Made MakeFiles(const MakeRequest& request, const std::string& boardText,
               const tunnelad::LoadedTunnelBoard& tunnel, const bannerad::LoadedBannerBoard& banner,
               const ZipTexts& zipTexts, const fs::path& folder, const SignalsWaited& signals) {
  // Taken before any work, so the time spent on the zip and the page lies after the start that
  // WaitForRuns is given. The monotonic clock does not jump when the system time is set.
  struct timespec start {};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const fs::path share = ShareFolder();
  const char* password = MakeTimePassword();
  // Made absolute so that the path means the same file whatever folder a capture tool works in.
  const std::string board = fs::absolute(request.boardPath).string();
  std::vector<CaptureRun> runs;
  for (const CapturePlan& plan : CapturePlans(tunnel.Board(), banner.Board(), request.videos)) {
    CaptureRun run{plan.tool + "-capture", {"--board", board}};
    for (const std::string& argument : plan.arguments) {
      // Only an argument equal to one of the plan's outputs is moved into the staging folder. If
      // tunnelad.gif is listed as an output, it becomes that name under folder, while options and
      // numbers pass unchanged.
      const bool output =
          std::find(plan.outputs.begin(), plan.outputs.end(), argument) != plan.outputs.end();
      run.arguments.push_back(output ? (folder / argument).string() : argument);
    }
    runs.push_back(std::move(run));
  }
  Made made;
  for (CaptureRun& run : runs)
    if (!StartRun(run, signals)) {
      made.error = run.tool + " cannot be started beside " + kProgram;
      // The list also holds runs that were never started, so StopRuns has to cope with those.
      StopRuns(runs);
      return made;
    }

  // The zip and the page while the captures run.
  DosTemplates templates;
  std::string zip;
  // The chain stops at the first step that fails, with that step's message in made.error. The
  // comma expression runs UseZipTexts for its effect and goes on with true; it must come after the
  // templates are read and before DosZip uses them.
  const bool others =
      ReadDosTemplates((share / "dos").string(), templates, made.error) &&
      (UseZipTexts(zipTexts, templates), true) &&
      DosZip(templates, tunnel.Board(), banner.Board(), password, zip, made.error) &&
      WriteFile(folder / "BBSADS.ZIP", zip, made.error) &&
      MakeWindowsZip(share, tunnel.Board(), banner.Board(), password, folder, made.error) &&
      // The door's copy of the password: bannerad --password-file.
      (password == nullptr ||
       bannerad::WritePasswordFile(folder / bannerad::kPasswordFileName, password, made.error)) &&
      MakeWebPage(boardText,
                  boardfile::Cp437ToUtf8({banner.Board().name.text, banner.Board().name.length}),
                  share / "web", folder / "web", password == nullptr ? "" : password, made.error);
  // When a step above failed there is no waiting, and kAllDone is only a filler: others is tested
  // before end is looked at.
  const RunsEnd end =
      others ? WaitForRuns(runs, signals, start, request.seconds, made.signal) : RunsEnd::kAllDone;
  // Called on every path, so that no tool is left writing when Make removes or installs the
  // staging folder.
  StopRuns(runs);
  if (!others || end == RunsEnd::kSignal) return made;
  if (end == RunsEnd::kTimedOut) {
    made.error = "the capture tools did not finish within " + std::to_string(request.seconds) +
                 " s (--timeout)";
    return made;
  }
  // Tools that have ended have not necessarily succeeded, so their results are checked apart from
  // the wait.
  if (const CaptureRun* failed = FailedRun(runs)) {
    made.error = failed->tool + " did not make its files";
    return made;
  }
  // A signal that came after the wait ended is picked up here; it makes ok false, and so nothing
  // is installed.
  made.signal = signals.TakePending();
  made.ok = made.signal == 0;
  return made;
}

}  // namespace

int Make(const MakeRequest& request) {
  std::string boardText;
  std::unique_ptr<const tunnelad::LoadedTunnelBoard> tunnel;
  std::unique_ptr<const bannerad::LoadedBannerBoard> banner;
  ZipTexts zipTexts;
  try {
    // The zip and the page both come from this one read, and a fault in the board ends the make
    // before the target folder is touched.
    const boardfile::BoardFile file = boardfile::BoardFile::Read(request.boardPath);
    boardText = file.Text();
    tunnel = std::make_unique<const tunnelad::LoadedTunnelBoard>(file);
    banner = std::make_unique<const bannerad::LoadedBannerBoard>(file);
    zipTexts = ReadZipTexts(file, banner->Board());
  } catch (const boardfile::BoardFileError& e) {
    return boardfile::ReportBoardFileError(e);
  }

  MadeFolder folder;
  std::string error;
  if (!FindMadeFolder(request.folder, folder, error)) return Refuse(error, cli::kExitUsage);
  struct stat boardFile {};
  const bool boardKnown = stat(request.boardPath.c_str(), &boardFile) == 0;
  // One make at a time writes into a folder; the lock goes with the process.
  const int lock =
      folder.exists ? open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  // Fails at once instead of waiting for the other make. The lock is taken before OwnFiles::Read,
  // so no other make can change that record between the check and the install. A new folder has
  // nothing to lock, and lock is then -1.
  if (lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) != 0)
    return Refuse(folder.shown + ": another board make is writing into it");
  const OwnFiles own = folder.exists ? OwnFiles::Read(folder.path) : OwnFiles();
  if (folder.exists && !MayWriteAll(own, folder, KnownOutputs(request.videos, MakeTimePassword()),
                                    boardKnown ? &boardFile : nullptr, error))
    return Refuse(error, cli::kExitUsage);

  // From here an ending signal is taken by the wait for the captures: they are stopped, the
  // staging folder goes, and the program ends by that signal.
  int status = 0;
  int signal = 0;
  {
    // Lives only in this block, so its hold on the signals is over before EndBySignal is called
    // below.
    SignalsWaited signals;
    fs::path staging;
    if (!MakeStaging(folder, staging, error)) return Refuse(error);
    Made made = MakeFiles(request, boardText, *tunnel, *banner, zipTexts, staging, signals);
    // The second check covers the page's files that KnownOutputs does not name. Each branch runs
    // only if those before it did not apply, so InstallStaged is reached only with a complete set
    // that may be written.
    if (made.ok && folder.exists &&
        !MayWriteAll(own, folder, FilesUnder(staging), boardKnown ? &boardFile : nullptr,
                     made.error))
      status = cli::kExitUsage;
    else if (made.ok && !InstallStaged(staging, folder, own, made.error))
      status = cli::kExitNotMade;
    else if (!made.ok)
      status = cli::kExitNotMade;
    // A staging folder that cannot be removed neither throws nor changes the status.
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    signal = made.signal;
    error = made.error;
  }
  // Comes before the status test, since an interrupted make has a failing status too but no
  // message to print.
  if (signal != 0) EndBySignal(signal);
  if (status != 0) return Refuse(error, status);
  if (lock >= 0) close(lock);
  return 0;
}

}  // namespace board
