#include "cli/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "cli/ending_signals.h"

namespace cli {

namespace {

constexpr std::string_view kTemporarySuffix = ".XXXXXX";  // mkstemp's pattern
constexpr int kMaxLinks = 40;                             // as the kernel follows, at most
constexpr int kBackupTries = 100;

// The hidden temporary name beside target: ".NAME.XXXXXX", with NAME cut short where the
// whole would pass the longest name the folder's file system takes, so that any target name
// it accepts can be written.
std::string TemporaryFor(const std::string& target) {
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  long longest = pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
  if (longest <= 0) longest = NAME_MAX;
  const size_t added = 1 + kTemporarySuffix.size();
  const size_t room =
      static_cast<size_t>(longest) > added ? static_cast<size_t>(longest) - added : 0;
  return dir + "." + base.substr(0, room) + std::string(kTemporarySuffix);
}

// The file a path names once every symbolic link at its end is followed, whether or not that
// file exists yet; empty, with errno set, for a loop of links.
std::string FollowLinks(std::string path) {
  for (int links = 0; links < kMaxLinks; ++links) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string link(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1, '\0');
    const ssize_t size = readlink(path.c_str(), link.data(), link.size());
    if (size < 0) return path;
    link.resize(static_cast<size_t>(size));
    const size_t slash = path.rfind('/');
    path = link.starts_with('/') || slash == std::string::npos ? link
                                                               : path.substr(0, slash + 1) + link;
  }
  errno = ELOOP;
  return "";
}

constexpr std::string_view kStandardOutput = "-";

// What tells two outputs' files apart: the device and inode of a file that exists (or of
// standard output), else the followed path with its folder resolved, else the path as given.
std::string IdentityOf(const std::string& path, const std::string& target) {
  struct stat info;
  const bool exists =
      path == kStandardOutput ? fstat(STDOUT_FILENO, &info) == 0 : stat(target.c_str(), &info) == 0;
  if (exists) return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
  if (path == kStandardOutput) return path;
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  char* resolved = realpath(dir.c_str(), nullptr);
  if (resolved == nullptr) return target;
  std::string identity = std::string(resolved) + "/" + target.substr(slash + 1);
  std::free(resolved);
  return identity;
}

// Links the regular file at target aside under a hidden name; empty when there is none, or
// when the file system cannot link (then a failed rename cannot bring it back).
std::string LinkAside(const std::string& target) {
  struct stat info;
  if (lstat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "";
  for (int attempt = 0; attempt < kBackupTries; ++attempt) {
    std::string name = TemporaryFor(target);
    const int fd = mkstemp(name.data());
    if (fd < 0) return "";
    close(fd);
    unlink(name.c_str());
    if (link(target.c_str(), name.c_str()) == 0) return name;
    if (errno != EEXIST) return "";
  }
  return "";
}

}  // namespace

OutputFiles::~OutputFiles() { Discard(); }

std::FILE* OutputFiles::Open(const std::string& argument, const std::string& path) {
  InstallSignalHandlers();
  const std::string target = path == kStandardOutput ? path : FollowLinks(path);
  if (target.empty()) {
    SetFailure(argument, path, errno);
    return nullptr;
  }
  Output output;
  output.argument = argument;
  output.target = target;
  output.identity = IdentityOf(path, target);
  // One file written twice over would hold only the last writer's bytes, or a mix of both.
  for (const Output& other : outputs_) {
    if (other.identity == output.identity) {
      failure_ = {argument, Quoted(path) + " is the file of " + other.argument + " already"};
      return nullptr;
    }
  }
  if (path == kStandardOutput) {
    output.standardOutput = true;
    output.stream = stdout;
    outputs_.push_back(std::move(output));
    return stdout;
  }
  struct stat info;
  const bool exists = stat(target.c_str(), &info) == 0;
  // Caught here, before the run, rather than at the rename after it.
  if (exists && S_ISDIR(info.st_mode)) {
    SetFailure(argument, path, EISDIR);
    return nullptr;
  }
  int fd = -1;
  if (exists && !S_ISREG(info.st_mode)) {
    // Not held: opening a FIFO waits for its reader, and Ctrl-C must still end that wait.
    fd = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      SetFailure(argument, path, errno);
      return nullptr;
    }
  } else {
    SignalsHeld held;
    output.temporary = TemporaryFor(target);
    fd = mkstemp(output.temporary.data());
    if (fd < 0) {
      SetFailure(argument, path, errno);
      return nullptr;
    }
    output.slot = RememberTemporary(output.temporary);
    if (output.slot < 0) {
      close(fd);
      unlink(output.temporary.c_str());
      SetFailure(argument, path, EMFILE);
      return nullptr;
    }
    // mkstemp makes the file private; a file to share gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  output.stream = fdopen(fd, "wb");
  if (output.stream == nullptr) {
    SetFailure(argument, path, errno);
    close(fd);
    if (!output.temporary.empty()) unlink(output.temporary.c_str());
    ForgetTemporary(output.slot);
    return nullptr;
  }
  outputs_.push_back(std::move(output));
  return outputs_.back().stream;
}

bool OutputFiles::OpenWanted(std::initializer_list<Wanted> outputs) {
  for (const Wanted& output : outputs) {
    if (!output.path.empty() && !(output.stream = Open(output.argument, output.path))) return false;
  }
  return true;
}

const ArgumentProblem& OutputFiles::Fail(std::FILE* stream, int error) {
  const auto output = std::find_if(outputs_.begin(), outputs_.end(),
                                   [stream](const Output& o) { return o.stream == stream; });
  // A writer that failed without a system error (a library's own) still gets a reason.
  if (output != outputs_.end()) SetFailure(output->argument, output->target, error ? error : EIO);
  return failure_;
}

bool OutputFiles::Commit() {
  SignalsHeld held;
  // A failed output makes the whole run fail.
  if (!failure_.argument.empty()) {
    Discard();
    return false;
  }
  for (Output& output : outputs_) {
    // Standard output stays open for the program; an error it kept shows only in ferror.
    const int result =
        output.standardOutput
            ? (std::fflush(output.stream) != 0 || std::ferror(output.stream) ? EOF : 0)
            : std::fclose(output.stream);
    output.stream = nullptr;
    if (result != 0) {
      SetFailure(output.argument, output.target, errno);
      Discard();
      return false;
    }
  }
  // The renames, one by one, cannot be atomic together: each older file stays linked aside
  // until the last has succeeded, so that a failure can put every one of them back.
  for (Output& output : outputs_) {
    if (!output.temporary.empty()) output.backup = LinkAside(output.target);
  }
  for (size_t i = 0; i < outputs_.size(); ++i) {
    Output& output = outputs_[i];
    if (output.temporary.empty()) continue;
    if (std::rename(output.temporary.c_str(), output.target.c_str()) != 0) {
      SetFailure(output.argument, output.target, errno);
      Discard(i);
      return false;
    }
  }
  for (Output& output : outputs_) {
    if (!output.backup.empty()) unlink(output.backup.c_str());
    ForgetTemporary(output.slot);
  }
  outputs_.clear();
  return true;
}

void OutputFiles::SetFailure(const std::string& argument, const std::string& path, int error) {
  failure_ = {argument, "cannot write " + Quoted(path) + ": " + std::strerror(error)};
}

void OutputFiles::Discard(size_t renamed) {
  SignalsHeld held;
  for (size_t i = 0; i < outputs_.size(); ++i) {
    Output& output = outputs_[i];
    if (output.stream != nullptr && !output.standardOutput) std::fclose(output.stream);
    if (output.temporary.empty()) continue;
    if (i < renamed) {
      if (output.backup.empty())
        unlink(output.target.c_str());
      else
        std::rename(output.backup.c_str(), output.target.c_str());
    } else {
      unlink(output.temporary.c_str());
      if (!output.backup.empty()) unlink(output.backup.c_str());
    }
    ForgetTemporary(output.slot);
  }
  outputs_.clear();
}

bool WriteBytes(std::FILE* stream, std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
}

}  // namespace cli
