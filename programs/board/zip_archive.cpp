/*
 * Writes a zip archive into one string. For each entry it compresses the bytes, appends a local
 * header and the data to the archive, and collects the matching central record in a second string.
 * That directory follows the last entry, and the end record then says where it starts.
 */
#include "programs/board/zip_archive.h"

#include <zlib.h>

#include <cstdint>
#include <stdexcept>

namespace board {

namespace {

constexpr uint32_t kLocalHeader = 0x04034B50;
constexpr uint32_t kCentralHeader = 0x02014B50;
constexpr uint32_t kEndOfCentral = 0x06054B50;
constexpr uint16_t kVersion = 20;  // what deflate needs; made on MS-DOS (high byte 0)
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
// Years count from 1980 but months and days from 1, so this comes to 33 rather than 0, which would
// name no valid day.
constexpr uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;  // 1 January 1980
constexpr uint16_t kDosTime = 0;

// Zip numbers go low byte first whatever the machine's order: 0x04034B50 comes out as 50 4B 03 04,
// "PK" and two more bytes.
void Put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

void Put32(std::string& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

// Raw deflate at the strongest level, or empty when it does not come out smaller.
std::string Deflate(const std::string& bytes) {
  z_stream stream{};
  // The negative window size asks for raw deflate, without the zlib header and checksum that a zip
  // entry must not have.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    throw std::runtime_error("zlib: deflateInit2 failed");
  // With room for the worst case, a single deflate call with Z_FINISH can complete.
  std::string out(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  // Released before the result is checked, so the throw leaks nothing.
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("zlib: deflate did not finish");
  // Empty tells ZipArchive to store the entry. No bytes at all still deflate to a few, so an empty
  // file is stored too.
  return out.size() < bytes.size() ? out : std::string();
}

// The fields that the local and the central header share, from the version needed on.
void PutCommon(std::string& out, uint16_t method, uint32_t crc, size_t packed, size_t size,
               size_t nameLength) {
  Put16(out, kVersion);
  // No flag is needed: checksum and sizes are known before the header is written, so no descriptor
  // has to follow the data.
  Put16(out, 0);  // flags
  Put16(out, method);
  Put16(out, kDosTime);
  Put16(out, kDosDate);
  Put32(out, crc);
  Put32(out, static_cast<uint32_t>(packed));
  Put32(out, static_cast<uint32_t>(size));
  Put16(out, static_cast<uint16_t>(nameLength));
  Put16(out, 0);  // extra field
}

}  // namespace

std::string ZipArchive(std::span<const ZipEntry> entries) {
  std::string archive, directory;
  for (const ZipEntry& entry : entries) {
    const std::string deflated = Deflate(entry.bytes);
    const std::string& packed = deflated.empty() ? entry.bytes : deflated;
    const uint16_t method = deflated.empty() ? kStored : kDeflated;
    // The checksum covers the original bytes, not the packed ones, whichever method is used.
    const uint32_t crc =
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(entry.bytes.data()),
                                    static_cast<uInt>(entry.bytes.size())));
    // Taken before the local header is appended, since the central record must point at that
    // header; the first entry's is 0.
    const uint32_t offset = static_cast<uint32_t>(archive.size());

    Put32(archive, kLocalHeader);
    PutCommon(archive, method, crc, packed.size(), entry.bytes.size(), entry.name.size());
    archive += entry.name;
    archive += packed;

    Put32(directory, kCentralHeader);
    Put16(directory, kVersion);  // made by
    PutCommon(directory, method, crc, packed.size(), entry.bytes.size(), entry.name.size());
    Put16(directory, 0);  // comment
    Put16(directory, 0);  // disk
    Put16(directory, 0);  // internal attributes
    Put32(directory, 0);  // external attributes
    Put32(directory, offset);
    directory += entry.name;
  }
  const uint32_t directoryOffset = static_cast<uint32_t>(archive.size());
  archive += directory;
  Put32(archive, kEndOfCentral);
  Put16(archive, 0);  // this disk
  Put16(archive, 0);  // the directory's disk
  // The count appears twice, for this disk and for the whole archive, which are the same here. It
  // has 16 bits, and sizes and offsets have 32, so entries must stay within those.
  Put16(archive, static_cast<uint16_t>(entries.size()));
  Put16(archive, static_cast<uint16_t>(entries.size()));
  Put32(archive, static_cast<uint32_t>(directory.size()));
  Put32(archive, directoryOffset);
  Put16(archive, 0);  // comment
  return archive;
}

}  // namespace board
