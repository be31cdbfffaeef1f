#include "bannerad/hosts/terminal/password_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "bannerad/infoscreen.h"

namespace bannerad {

namespace {

#if defined(_WIN32)
// Windows has no terminals to open by mistake and its files no such modes; who may read the
// file is its folder's and its own access list's business, which the file's mode bits do not
// tell there.
constexpr int kOpenFlags = O_RDONLY | O_BINARY;
constexpr bool kModeBitsTell = false;
#else
constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
constexpr bool kModeBitsTell = true;
#endif

// Enough to hold the password and a line end, and to tell a longer file from it.
constexpr size_t kReadBytes = kPasswordLength + 3;
static_assert(kPasswordLength == 7, "the password's rule says 7 letters");

}  // namespace

bool ReadPasswordFile(const std::string& path, std::string& password, std::string& problem) {
  const int fd = open(path.c_str(), kOpenFlags);
  if (fd < 0) {
    problem = std::string("cannot be read: ") + std::strerror(errno);
    return false;
  }
  struct stat status {};
  char bytes[kReadBytes];
  ssize_t got = -1;
  if (fstat(fd, &status) != 0) {
    problem = std::string("cannot be read: ") + std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    problem = "is not a regular file";
  } else if (kModeBitsTell && (status.st_mode & (S_IRGRP | S_IROTH | S_IWGRP | S_IWOTH)) != 0) {
    problem = "can be read or written by others than its owner; chmod 600 it";
  } else if ((got = read(fd, bytes, sizeof bytes)) < 0) {
    problem = std::string("cannot be read: ") + std::strerror(errno);
  }
  close(fd);
  if (!problem.empty()) return false;
  std::string text(bytes, static_cast<size_t>(got));
  if (text.size() > kPasswordLength && text.substr(kPasswordLength) == "\n") text.pop_back();
  if (text.size() > kPasswordLength && text.substr(kPasswordLength) == "\r\n")
    text.resize(kPasswordLength);
  if (!IsShowablePassword(text.c_str()) || text.size() != kPasswordLength) {
    problem = "does not hold the password: 7 capital letters A-Z, on one line";
    return false;
  }
  password = text;
  return true;
}

bool WritePasswordFile(const std::string& path, const std::string& password, std::string& problem) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    problem = path + ": cannot be made: " + std::strerror(errno);
    return false;
  }
  const std::string line = password + "\n";
  const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  if (close(fd) != 0 || !written) {
    problem = path + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace bannerad
