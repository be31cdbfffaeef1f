// board make's folder and its record of its own files (made_folder.h).
#include "programs/board/made_folder.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace board {

namespace fs = std::filesystem;

namespace {

// Decides which files in a folder may be replaced, and moves a finished set of files into it.
// FindMadeFolder settles the path, OwnFiles::Read loads the record, MayWrite is asked about a path
// before it is written, MakeStaging gives a place to work in, and InstallStaged renames the
// results into place and writes the new record. Ownership rests on size and modification time
// together: a file that differs from its record in either is treated as somebody else's. The
// staging prefix is the record's name with a dash added, so the cleanup of old staging folders
// does not match the record.
constexpr const char* kRecordName = ".board-make";
constexpr const char* kStagingPrefix = ".board-make-";
constexpr const char* kRecordHeader =
    "# board make wrote these files here (size, time, name): it replaces them alone, and only\n"
    "# while they are as it left them.\n";

std::string Joined(const MadeFolder& folder, const std::string& path) {
  return folder.shown == "/" ? "/" + path : folder.shown + "/" + path;
}

// Seconds and nanoseconds become one number, so a change within the same second still shows:
// 1700000000 s and 5 ns give 1700000000000000005.
long long MtimeNs(const struct stat& status) {
  return status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec;
}

}  // namespace

bool FindMadeFolder(const std::string& name, MadeFolder& folder, std::string& error) {
  std::string shown = name;
  while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
  folder.shown = shown;
  std::error_code failure;
  folder.path = fs::absolute(shown, failure).lexically_normal();
  // A name such as "." normalises to a path that ends in a slash and so has no last part. It is
  // refused like "/", since staging and renaming need a name within a parent folder.
  if (shown.empty() || failure || shown == "/" || folder.path.filename().empty()) {
    error = name + ": cannot be made into a board's folder";
    return false;
  }
  struct stat status {};
  // stat follows links, so a link to a folder counts as an existing folder.
  if (stat(folder.path.c_str(), &status) == 0) {
    folder.exists = true;
    if (S_ISDIR(status.st_mode)) return true;
    error = shown + ": exists and is no folder";
    return false;
  }
  if (errno == ENOENT) {
    // A missing target and a missing name both give ENOENT; lstat looks at the name itself and
    // tells a dangling link from a free name.
    struct stat link {};
    if (lstat(folder.path.c_str(), &link) == 0) {
      error = shown + ": is a link to nothing";
      return false;
    }
    const fs::path parent = folder.path.parent_path();
    std::string parentShown = fs::path(shown).parent_path().string();
    if (parentShown.empty()) parentShown = ".";
    if (stat(parent.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
      error = parentShown + ": no such folder";
      return false;
    }
    const long longest = pathconf(parent.c_str(), _PC_NAME_MAX);
    // A result of -1 means that no limit is known, and the name is then accepted.
    if (longest <= 0 || folder.path.filename().string().size() <= static_cast<size_t>(longest))
      return true;
    errno = ENAMETOOLONG;
  }
  error = shown + ": " + std::strerror(errno);
  return false;
}

// A missing record gives an empty list, so no existing file counts as board make's own. A line
// that does not parse is skipped, with the same effect for its file.
OwnFiles OwnFiles::Read(const fs::path& folder) {
  OwnFiles own;
  std::ifstream in(folder / kRecordName);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    FileStamp stamp;
    std::string path;
    // Exactly one space is taken after the time, and the rest of the line is the path. In "120
    // 1700000000000000005 my page.html" the path keeps its inner space.
    if (fields >> stamp.size >> stamp.mtimeNs && fields.get() == ' ' &&
        std::getline(fields, path) && !path.empty())
      own.files_[path] = stamp;
  }
  return own;
}

bool OwnFiles::MayWrite(const MadeFolder& folder, const std::string& path,
                        const struct stat* boardFile, std::string& error) const {
  // A folder on the way that is a link, or no folder, is not board make's to write through.
  fs::path walked = folder.path;
  const fs::path relative(path);
  struct stat status {};
  for (auto part = relative.begin(); part != relative.end(); ++part) {
    walked /= *part;
    const bool last = std::next(part) == relative.end();
    // Once one part of the path is absent, nothing can exist below it, so there is nothing to
    // overwrite.
    if (lstat(walked.c_str(), &status) != 0) return true;
    if (!last && !S_ISDIR(status.st_mode)) {
      error = Joined(folder, fs::path(path).parent_path().string()) +
              ": is no folder of board make's; nothing was written";
      return false;
    }
  }
  // Device and inode identify the board file under whatever name or hard link it is reached. This
  // comes before the record is looked up, so even a recorded file is refused if it is the board
  // file.
  if (boardFile != nullptr && status.st_dev == boardFile->st_dev &&
      status.st_ino == boardFile->st_ino) {
    error = Joined(folder, path) +
            ": is the board file, which board make never writes over; "
            "keep it elsewhere";
    return false;
  }
  const auto own = files_.find(path);
  if (S_ISREG(status.st_mode) && own != files_.end() && own->second.size == status.st_size &&
      own->second.mtimeNs == MtimeNs(status))
    return true;
  error = Joined(folder, path) +
          ": not written by board make, or changed since; nothing was "
          "written";
  return false;
}

bool MakeStaging(const MadeFolder& folder, fs::path& staging, std::string& error) {
  // Staging lies on the side of the rename where the files will end up, because rename cannot move
  // anything between file systems.
  const fs::path within = folder.exists ? folder.path : folder.path.parent_path();
  // A make killed outright leaves its staging folder; its process is gone, so it goes now.
  std::error_code failure;
  for (const fs::directory_entry& entry : fs::directory_iterator(within, failure)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kStagingPrefix, 0) != 0 || !entry.is_directory(failure) ||
        entry.is_symlink(failure))
      continue;
    // The number stops at the dot: ".board-make-1234.AbCdEf" gives 1234. Signal 0 only asks
    // whether the process exists, and ESRCH alone means that it does not; the folder of a make
    // still running, even another user's, is kept.
    const long pid = std::strtol(name.c_str() + std::strlen(kStagingPrefix), nullptr, 10);
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      fs::remove_all(entry.path(), failure);
  }
  std::string pattern = (within / (kStagingPrefix + std::to_string(getpid()) + ".XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    error = folder.shown + ": " + std::strerror(errno);
    return false;
  }
  staging = pattern;
  return true;
}

std::vector<std::string> FilesUnder(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code failure;
  for (auto entry = fs::recursive_directory_iterator(folder, failure);
       entry != fs::recursive_directory_iterator(); entry.increment(failure)) {
    if (entry->is_regular_file(failure))
      files.push_back(entry->path().lexically_relative(folder).string());
  }
  return files;
}

namespace {

// The stream is closed before its state is tested, so that a failure in writing out the last
// buffered bytes counts too.
bool WriteRecordFile(const fs::path& at, const Stamps& files) {
  std::ofstream out(at, std::ios::binary | std::ios::trunc);
  out << kRecordHeader;
  for (const auto& [path, stamp] : files)
    out << stamp.size << ' ' << stamp.mtimeNs << ' ' << path << '\n';
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

bool InstallStaged(const fs::path& staging, const MadeFolder& folder, const OwnFiles& old,
                   std::string& error) {
  Stamps made;
  struct stat status {};
  // The files are listed before the record is written into staging, so the record does not list
  // itself. Renaming changes neither size nor modification time, so stamps taken here still hold
  // in the final folder.
  for (const std::string& path : FilesUnder(staging)) {
    if (lstat((staging / path).c_str(), &status) != 0) continue;
    made[path] = {status.st_size, MtimeNs(status)};
  }
  const fs::path record = staging / kRecordName;
  std::error_code failure;
  if (!folder.exists) {
    // mkdtemp makes a folder that only its owner can enter. This one becomes the board's folder
    // itself, so others are given leave to read and enter it.
    fs::permissions(staging,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    failure);
    if (!WriteRecordFile(record, made) || rename(staging.c_str(), folder.path.c_str()) != 0) {
      error = folder.shown + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }
  // The record names old and new files alike while they are put in place, so that a make cut
  // off half way leaves every file it wrote still its own.
  Stamps both = made;
  // insert leaves paths already present alone, so the new stamp wins. New a:12 and c:5 with old
  // a:10 and b:20 give a:12, b:20 and c:5.
  both.insert(old.files_.begin(), old.files_.end());
  const fs::path kept = folder.path / kRecordName;
  // The record is written in full in staging and then renamed over the old one, so a reader finds
  // one or the other, never half a record.
  if (!WriteRecordFile(record, both) || rename(record.c_str(), kept.c_str()) != 0) {
    error = Joined(folder, kRecordName) + ": " + std::strerror(errno);
    return false;
  }
  for (const auto& entry : made) {
    const fs::path to = folder.path / entry.first;
    fs::create_directories(to.parent_path(), failure);
    if (rename((staging / entry.first).c_str(), to.c_str()) != 0) {
      error = Joined(folder, entry.first) + ": " + std::strerror(errno);
      return false;
    }
  }
  // A file the new make did not write is removed only while its stamp still matches. One changed
  // since stays, and as the final record no longer lists it, later makes will not touch it.
  for (const auto& [path, stamp] : old.files_) {
    if (made.count(path) != 0) continue;
    const fs::path gone = folder.path / path;
    if (lstat(gone.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size == stamp.size && MtimeNs(status) == stamp.mtimeNs)
      unlink(gone.c_str());
  }
  if (!WriteRecordFile(record, made) || rename(record.c_str(), kept.c_str()) != 0) {
    error = Joined(folder, kRecordName) + ": " + std::strerror(errno);
    return false;
  }
  // Staging has to last until here, since the final record is also written in it first.
  fs::remove_all(staging, failure);
  return true;
}

}  // namespace board
