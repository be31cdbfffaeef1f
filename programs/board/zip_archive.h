// A zip archive made in memory, as a board's file area and any DOS unzipper take it: each file
// deflated (or stored, when deflating would not make it smaller), in the order given, with the
// earliest time a zip can hold and no attributes of this machine, so that the same files always
// give the same bytes.
#pragma once

#include <span>
#include <string>

namespace board {

struct ZipEntry {
  std::string name;  // an 8.3 name in capitals, as DOS shows it
  std::string bytes;
};

std::string ZipArchive(std::span<const ZipEntry> entries);

}  // namespace board
