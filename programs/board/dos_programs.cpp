/*
 * Turns a board into the zip of its DOS programs and texts. DosZip drives the rest: it encodes one
 * payload for each ad, puts them into the program templates through FillProgram, fills the two
 * text templates and packs the four results. ReadDosTemplates must have loaded the templates
 * first, and it reads the programs through ReadProgram. Failures come back as false with a message
 * to which the callers add the file's name or path in front.
 */
#include "programs/board/dos_programs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#include "bannerad/board_block.h"
#include "tunnelad/board_block.h"

namespace board {

namespace {

// A payload written by encode into room for capacity bytes.
template <typename Encode>
std::string Payload(uint16_t capacity, Encode encode) {
  // The room is allocated at full capacity first because the writer works on raw memory; the
  // string is cut to the written length once encoding has succeeded.
  std::string bytes(capacity, '\0');
  boardfile::BlockWriter writer{reinterpret_cast<uint8_t*>(bytes.data()), capacity};
  encode(writer);
  // A board that passed its check always fits: its texts keep to the limits the room is made for.
  if (!writer.ok) throw std::logic_error("a checked board does not fit its block");
  bytes.resize(writer.length);
  return bytes;
}

// The search goes on behind the inserted text, so a replacement that itself contains the searched
// text is not replaced again and the loop ends.
void Replace(std::string& text, std::string_view from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

std::string TunnelPayload(const tunnelad::TunnelBoard& board) {
  return Payload(tunnelad::kTunnelBlockCapacity,
                 [&](boardfile::BlockWriter& out) { tunnelad::EncodeTunnelBoard(board, out); });
}

std::string BannerPayload(const bannerad::BannerBoard& board, const char* password) {
  return Payload(bannerad::kBannerBlockCapacity, [&](boardfile::BlockWriter& out) {
    bannerad::EncodeBannerBoard(board, password, out);
  });
}

bool ReadProgram(const std::string& path, std::string& bytes, std::string& error, size_t most,
                 const char* kind) {
  bytes.clear();
  // Opened without waiting, so that a FIFO with no writer is refused rather than waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = std::string("cannot be read: ") + std::strerror(errno);
    return false;
  }
  // The open descriptor is examined rather than the path, so the file checked is the very one that
  // is read.
  struct stat status;
  const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  // One byte past the most tells a larger file from one of the largest size, whatever its size
  // said when it was opened.
  bytes.assign(most + 1, '\0');
  size_t got = 0;
  int readError = 0;
  // A read may return fewer bytes than asked for, so it is repeated until the end of the file or a
  // full buffer. With the default limit of 65280 the buffer holds 65281 bytes: got reaches 65281
  // only for a file that is too large. For anything but a regular file the loop does not run at
  // all.
  while (regular && got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      readError = errno;
      break;
    }
  }
  ::close(fd);
  bytes.resize(got);
  if (!regular)
    error = "is not a regular file";
  else if (readError != 0)
    error = std::string("cannot be read: ") + std::strerror(readError);
  else if (got > most)
    error = std::string("is larger than ") + kind + " can be (" + std::to_string(most) + " bytes)";
  else
    return true;
  // A refused file leaves bytes empty, so a caller never sees part of one.
  bytes.clear();
  return false;
}

bool FillProgram(const std::string& program, const std::string& tunnelPayload,
                 const std::string& bannerPayload, std::string& filled, std::string& error) {
  const std::string_view marker(boardfile::kBlockMarker, sizeof boardfile::kBlockMarker);
  const size_t at = program.find(marker);
  if (at == std::string::npos) {
    error = "holds no board block";
    return false;
  }
  // The second search starts one byte after the first match, so it cannot find that same marker
  // again.
  if (program.find(marker, at + 1) != std::string::npos) {
    error = "holds two board blocks";
    return false;
  }
  const auto* header = reinterpret_cast<const uint8_t*>(program.data() + at);
  const size_t left = program.size() - at;
  boardfile::BlockReader fields{header + sizeof boardfile::kBlockMarker, header + left};
  const char kind = static_cast<char>(fields.Byte());
  const uint16_t capacity = fields.Word();
  const uint16_t length = fields.Word();
  // The header size is compared first because the subtraction is unsigned: with fewer bytes left
  // than a header it would wrap round to a huge number and pass the length test.
  if (left < boardfile::kBlockHeaderBytes || left - boardfile::kBlockHeaderBytes < length) {
    error = "is cut short inside its board block";
    return false;
  }
  if (kind != boardfile::kTunnelBlockKind && kind != boardfile::kBannerBlockKind) {
    error = "holds a board block of no ad";
    return false;
  }
  // Only the exact length is left after this test. Bytes behind the block would be lost below,
  // where the new file is made of what precedes the marker, a header and the payload.
  if (left - boardfile::kBlockHeaderBytes > length) {
    error = "has a board block that is not the end of the file";
    return false;
  }
  uint16_t checked;
  if (boardfile::BlockPayload(header, kind, checked) == nullptr) {
    error = "has a damaged board block: changed since it was written";
    return false;
  }
  // The kind stored in the program picks the payload, which is why both are passed in for either
  // program.
  const std::string& payload = kind == boardfile::kTunnelBlockKind ? tunnelPayload : bannerPayload;
  // The limit is the room the program names, not the length of its present payload, so the file
  // may grow or shrink. With a capacity of 500 and an old length of 120, a payload of 300 bytes is
  // taken and one of 501 is refused.
  if (payload.size() > capacity) {
    error = "has room for a board of " + std::to_string(capacity) + " bytes, and this one has " +
            std::to_string(payload.size());
    return false;
  }
  filled = program.substr(0, at) + std::string(boardfile::kBlockHeaderBytes, '\0') + payload;
  // The capacity is written back unchanged, so a filled program can be filled again with a longer
  // board. The size fits 16 bits because it was found to be no more than capacity, itself a 16-bit
  // value.
  boardfile::WriteBlockHeader(reinterpret_cast<uint8_t*>(filled.data() + at), kind, capacity,
                              static_cast<uint16_t>(payload.size()));
  return true;
}

std::string DialNumber(const bannerad::BannerBoard& board) {
  // The board holds the sysop's groups joined by '.'; the file area's texts join them by '-'.
  std::string number(board.dialInNumber.text, board.dialInNumber.length);
  for (char& c : number)
    if (c == bannerad::kNumberGroupJoin) c = '-';
  return number;
}

std::string FillText(const std::string& text, const std::string& name, const std::string& number) {
  std::string filled = text;
  Replace(filled, "@NAME@", name);
  Replace(filled, "@NUMBER@", number);
  std::istringstream lines(filled);
  std::string out, line, above;
  while (std::getline(lines, line)) {
    // The line above is measured after the name and number went in, so a line holding just a name
    // of 8 characters gets 8 signs. On the first line there is nothing above, and the row is
    // empty.
    if (line == "@UNDERLINE@") line.assign(above.size(), '=');
    out += line + "\r\n";
    above = line;
  }
  return out;
}

// Every line must end in CR LF, as FillText leaves it; a last line without it is refused. The two
// end bytes are not counted, so 45 characters pass and 46 do not. An empty text has no lines and
// fits.
bool FitsFileArea(const std::string& diz) {
  size_t lines = 0;
  for (size_t start = 0; start < diz.size(); ++lines) {
    const size_t end = diz.find("\r\n", start);
    if (end == std::string::npos || end - start > kDizColumns) return false;
    start = end + 2;
  }
  return lines <= kDizLines;
}

bool ReadDosTemplates(const std::string& folder, DosTemplates& templates, std::string& error) {
  const std::pair<const char*, std::string*> files[] = {{"TUNNELAD.COM", &templates.tunnelad},
                                                        {"BANNERAD.COM", &templates.bannerad},
                                                        {"FILE_ID.DIZ", &templates.diz},
                                                        {"README.TXT", &templates.readme}};
  for (const auto& [name, bytes] : files) {
    const std::string path = folder + "/" + name;
    if (bytes == &templates.tunnelad || bytes == &templates.bannerad) {
      if (!ReadProgram(path, *bytes, error)) {
        error = path + ": " + error;
        return false;
      }
      continue;
    }
    // Binary mode keeps the bytes as they are in the file.
    std::ifstream in(path, std::ios::binary);
    *bytes = std::string(std::istreambuf_iterator<char>(in), {});
    // Reading through the buffer iterator leaves the stream's state alone, so a file that did not
    // open is still marked as failed here; one that opened but holds nothing is caught by the next
    // test.
    if (!in.good() && !in.eof()) {
      error = path + ": cannot be read";
      return false;
    }
    if (bytes->empty()) {
      error = path + ": missing or empty";
      return false;
    }
  }
  return true;
}

bool DosZip(const DosTemplates& templates, const tunnelad::TunnelBoard& tunnel,
            const bannerad::BannerBoard& banner, const char* password, std::string& zip,
            std::string& error) {
  const std::string tunnelPayload = TunnelPayload(tunnel);
  const std::string bannerPayload = BannerPayload(banner, password);
  std::string tunnelad, bannerad;
  // Both programs are filled before any text is made, and zip is assigned only at the end, so a
  // failure leaves the caller's zip as it was.
  if (!FillProgram(templates.tunnelad, tunnelPayload, bannerPayload, tunnelad, error)) {
    error = "TUNNELAD.COM " + error;
    return false;
  }
  if (!FillProgram(templates.bannerad, tunnelPayload, bannerPayload, bannerad, error)) {
    error = "BANNERAD.COM " + error;
    return false;
  }
  const std::string name(banner.name.text, banner.name.length);
  const std::string number = DialNumber(banner);
  const std::string diz = FillText(templates.diz, name, number);
  if (!FitsFileArea(diz)) {
    error = "FILE_ID.DIZ would pass " + std::to_string(kDizLines) + " lines of " +
            std::to_string(kDizColumns) + " characters";
    return false;
  }
  const ZipEntry entries[] = {{"FILE_ID.DIZ", diz},
                              {"README.TXT", FillText(templates.readme, name, number)},
                              {"TUNNELAD.COM", tunnelad},
                              {"BANNERAD.COM", bannerad}};
  zip = ZipArchive(entries);
  return true;
}

}  // namespace board
