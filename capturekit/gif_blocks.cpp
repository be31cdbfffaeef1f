// The GIF's blocks as bytes (gif_blocks.h).
#include "capturekit/gif_blocks.h"

#include <algorithm>
#include <iterator>

namespace capturekit {
namespace {

// The smallest power of two, at least 2, of entries that hold count colours: a GIF colour
// table's size, which its size field gives as 2^(field + 1).
int TableEntries(int count) {
  int entries = 2;
  while (entries < count) entries *= 2;
  return entries;
}
int SizeField(int entries) {
  int field = 0;
  while ((2 << field) < entries) ++field;
  return field;
}

void AppendLittle16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8 & 0xFF));
}

// The table's colours as the file stores them, padded to entries with black.
void AppendTable(std::vector<uint8_t>& out, const std::vector<uint32_t>& colours, int entries) {
  for (int i = 0; i < entries; ++i) {
    const uint32_t rgb = i < static_cast<int>(colours.size()) ? colours[i] : 0;
    out.insert(out.end(), {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                           static_cast<uint8_t>(rgb)});
  }
}

}  // namespace

void AppendGifHead(int width, int height, const std::vector<uint32_t>& colours, bool loops,
                   std::vector<uint8_t>& out) {
  const int entries = TableEntries(static_cast<int>(colours.size()));
  out.insert(out.end(), {'G', 'I', 'F', '8', '9', 'a'});
  AppendLittle16(out, width);
  AppendLittle16(out, height);
  out.push_back(static_cast<uint8_t>(0xF0 | SizeField(entries)));  // table, 8-bit colour
  out.push_back(0);                                                // background
  out.push_back(0);                                                // square pixels
  AppendTable(out, colours, entries);
  if (loops) {
    static constexpr uint8_t kLoopForEver[] = {0x21, 0xFF, 11,  'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                               'E',  '2',  '.', '0', 3,   1,   0,   0,   0};
    out.insert(out.end(), std::begin(kLoopForEver), std::end(kLoopForEver));
  }
}

void AppendGifImageHead(const GifImageHead& head, std::vector<uint8_t>& out) {
  const int transparent = head.transparent;
  out.insert(out.end(), {0x21, 0xF9, 4});  // the delay, the image kept in place after it
  out.push_back(static_cast<uint8_t>(1 << 2 | (transparent >= 0 ? 1 : 0)));
  AppendLittle16(out, head.delayHundredths);
  out.push_back(static_cast<uint8_t>(transparent >= 0 ? transparent : 0));
  out.push_back(0);
  out.push_back(0x2C);
  AppendLittle16(out, head.left);
  AppendLittle16(out, head.top);
  AppendLittle16(out, head.width);
  AppendLittle16(out, head.height);
  if (head.table == nullptr) {
    out.push_back(0);
    return;
  }
  const int entries = TableEntries(std::max(head.indices, static_cast<int>(head.table->size())));
  out.push_back(static_cast<uint8_t>(0x80 | SizeField(entries)));
  AppendTable(out, *head.table, entries);
}

}  // namespace capturekit
