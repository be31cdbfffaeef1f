// The folder that board make writes into, and which of its files are board make's own. A record
// in the folder (.board-make) lists every file the tool wrote there with the size and time it
// left it with; a later make replaces those files alone, and only while they are as it left
// them. Whatever else the folder holds (a sysop's own files, the board file itself, a site)
// stays as it is, and a make that would have to overwrite any of it is refused before anything
// is written.
//
// The files are made in a staging folder first: beside a folder that does not exist yet, which
// then takes its name whole; inside one that does, from where each file is renamed into place.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace board {

// The folder a make writes, as the sysop named it.
struct MadeFolder {
  std::string shown;           // the name as given, without trailing slashes
  std::filesystem::path path;  // absolute; a link to a folder is left a link
  bool exists = false;
};

// Reads the folder's name: false, with the one line to say, for a name no folder can have, a
// missing parent folder, or something that is no folder.
bool FindMadeFolder(const std::string& name, MadeFolder& folder, std::string& error);

// A file as board make left it.
struct FileStamp {
  long long size = 0;
  long long mtimeNs = 0;
};
using Stamps = std::map<std::string, FileStamp>;  // by path relative to the folder

// The files a make wrote into a folder, as its record lists them.
class OwnFiles {
 public:
  static OwnFiles Read(const std::filesystem::path& folder);
  // True when path (relative to the folder) is absent, or is a file of the record left as it
  // was; else error names it.
  bool MayWrite(const MadeFolder& folder, const std::string& path, const struct stat* boardFile,
                std::string& error) const;

 private:
  friend bool InstallStaged(const std::filesystem::path&, const MadeFolder&, const OwnFiles&,
                            std::string&);
  Stamps files_;
};

// A new staging folder for folder (its path in staging); removes those that an earlier make,
// since killed, left behind.
bool MakeStaging(const MadeFolder& folder, std::filesystem::path& staging, std::string& error);

// The regular files under a folder, as paths relative to it.
std::vector<std::string> FilesUnder(const std::filesystem::path& folder);

// Puts every file of staging into folder and records them, removing the files of the old
// record that the new make did not write again; staging is gone afterwards.
bool InstallStaged(const std::filesystem::path& staging, const MadeFolder& folder,
                   const OwnFiles& old, std::string& error);

}  // namespace board
