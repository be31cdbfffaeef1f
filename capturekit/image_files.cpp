#include "capturekit/image_files.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstring>

namespace capturekit {

namespace {

// One row widened to scaleWidth file pixels a picture pixel.
void WidenRow(const uint8_t* row, int width, int scaleWidth, uint8_t* out) {
  for (int x = 0; x < width; ++x) {
    std::memset(out, row[x], static_cast<size_t>(scaleWidth));
    out += scaleWidth;
  }
}

uint32_t PackedRgb(const uint8_t* colour) {
  return uint32_t{colour[0]} << 16 | uint32_t{colour[1]} << 8 | colour[2];
}

// The GIF's LZW coding of one image, as every decoder reads it: codes of minCodeSize + 1 bits
// growing to 12, a clear code first, packed least significant bit first in sub-blocks of up
// to 255 bytes. A full table is kept in use (decoders then add no entries) while it codes the
// pixels ahead as well as a cleared one would: from the moment it fills, the next stretch of
// pixels, a row of the screen, is coded both ways, and the coder goes on with the better.
//
// Where a pixel may also be sent as the transparent index, each code is the longest string of
// the table that the pixels ahead can be sent as, either symbol at each such pixel; the search
// follows one symbol first and comes back for the other where both go on.
class LzwWriter {
 public:
  // table: room for the code table, kept by the caller from image to image.
  LzwWriter(int minCodeSize, std::vector<uint16_t>& table, std::vector<uint8_t>& out)
      : minCodeSize_(minCodeSize), clearCode_(1 << minCodeSize), storage_(table), out_(out) {
    storage_.resize(static_cast<size_t>(kMaxCode + 1) << minCodeSize);
    children_ = storage_.data();
    out_.push_back(static_cast<uint8_t>(minCodeSize));
    Reset();
    Put(clearCode_);
  }

  // count symbols; where keepable[i] is set, transparent may stand for symbols[i]. rowPixels:
  // the symbols of one screen row, all its copies at the file's scale.
  void Encode(const uint8_t* symbols, const uint8_t* keepable, size_t count, int transparent,
              size_t rowPixels) {
    symbols_ = symbols;
    keepable_ = keepable;
    count_ = count;
    transparent_ = transparent;
    trialPixels_ = std::max(rowPixels, kMinTrialPixels);
    Coder at;
    while (at.next < count) {
      if (full_)
        Choose(at);
      else
        Step(at);
    }
  }

  // Ends the image: the end code, the last bits and the empty sub-block.
  void Finish() {
    Put(clearCode_ + 1);
    if (codes_.bitCount > 0) Byte(static_cast<uint8_t>(codes_.bits));
    FlushBlock();
    out_.push_back(0);
  }

 private:
  static constexpr int kMaxCode = 4095;  // the last code of a 12-bit table, never assigned
  static constexpr uint16_t kNone = 0xFFFF;
  static constexpr size_t kMinTrialPixels = 4096;
  // Where pixels have two symbols the strings branch; this bounds the search for the longest.
  static constexpr int kMaxBranches = 1024;

  struct Match {
    int code = 0;
    size_t length = 0;
    int first = 0;                 // the string's first symbol
    bool lastTransparent = false;  // at the last pixel with two symbols it took transparent
  };

  // The codes' side of the coder: the next code and its width, the bits not yet a whole byte,
  // the sub-block being filled, and how many bits have gone out.
  struct Codes {
    int nextCode = 0;
    int codeSize = 0;
    uint32_t bits = 0;
    int bitCount = 0;
    uint8_t block[255] = {};
    size_t blockSize = 0;
    uint64_t bitsOut = 0;
  };

  // Where the coding has got to: the next pixel, and the last code sent, whose entry takes the
  // next string's first symbol (-1 after a clear or once the table is full).
  struct Coder {
    size_t next = 0;
    int waiting = -1;
  };

  // One code: the longest string from at.next, and the entry the code before it makes.
  void Step(Coder& at) {
    const Match match = Longest(at.next, at.waiting);
    if (at.waiting >= 0) Insert(at.waiting, match.first, codes_.nextCode++);
    Put(match.code);
    at.next += match.length;
    at.waiting = match.code;
    if (codes_.nextCode < kMaxCode) return;
    // A full table takes no more entries (decoders then add none); Choose decides when to clear.
    at.waiting = -1;
    full_ = true;
  }

  // The coder's state apart from its table and the bytes it has sent, to go back to.
  struct Snapshot {
    Coder at;
    Codes codes;
    size_t outSize = 0;
  };
  void Save(const Coder& at, Snapshot& snapshot) const { snapshot = {at, codes_, out_.size()}; }
  void Restore(const Snapshot& snapshot, Coder& at) {
    at = snapshot.at;
    codes_ = snapshot.codes;
    out_.resize(snapshot.outSize);
  }
  // Keeps the full table's rows below rows, before a fresh table overwrites them. A fresh
  // table only ever writes the rows of the codes below its next one, and that one's.
  void SaveRows(int rows) {
    const size_t end = Entry(std::min(rows, nextCodeFull_), 0);
    if (end > savedTable_.size())
      savedTable_.insert(savedTable_.end(), children_ + savedTable_.size(), children_ + end);
  }

  // With the table full: codes the next trialPixels_ both with it and after a clear, and goes
  // on with whichever took fewer bits a pixel. A fresh table starts with short codes and short
  // strings, so a short trial finds where the full one has gone stale.
  void Choose(Coder& at) {
    const size_t end = std::min(count_, at.next + trialPixels_);
    Save(at, start_);
    while (at.next < end) Step(at);
    const uint64_t keptBits = codes_.bitsOut - start_.codes.bitsOut;
    const size_t keptPixels = at.next - start_.at.next;
    Save(at, kept_);
    keptOut_.assign(out_.begin() + static_cast<ptrdiff_t>(start_.outSize), out_.end());

    Restore(start_, at);
    nextCodeFull_ = codes_.nextCode;
    savedTable_.clear();
    SaveRows(clearCode_ + 3);
    Put(clearCode_);
    Reset();
    at.waiting = -1;
    // Given up once it has taken more bits than the full table took for all of them.
    while (at.next < end && codes_.bitsOut - start_.codes.bitsOut <= keptBits) {
      SaveRows(codes_.nextCode + 1);
      Step(at);
    }
    const uint64_t clearedBits = codes_.bitsOut - start_.codes.bitsOut;
    const size_t clearedPixels = at.next - start_.at.next;
    if (clearedBits * keptPixels < keptBits * clearedPixels) return;

    Restore(kept_, at);
    out_.resize(start_.outSize);
    out_.insert(out_.end(), keptOut_.begin(), keptOut_.end());
    std::copy(savedTable_.begin(), savedTable_.end(), children_);
    full_ = true;
  }

  // Symbols pixel i may be sent as: its own, and the transparent index where it may go so.
  int Options(size_t i, int* options) const {
    options[0] = symbols_[i];
    if (keepable_[i] == 0 || transparent_ < 0 || transparent_ == symbols_[i]) return 1;
    options[1] = transparent_;
    return 2;
  }

  // The longest string of the table that the pixels from i can be sent as, trying both
  // symbols wherever a pixel has two. The entry the last code sent is still to make, waiting
  // plus this string's first symbol, may already be used, as the decoder makes it before it
  // reads on. Of equal lengths the first found wins.
  Match Longest(size_t i, int waiting) {
    int roots[2];
    const int rootCount = Options(i, roots);
    Match best;
    for (int r = 0; r < rootCount; ++r) {
      // The waiting entry, unless the table has that string already.
      const bool trying = waiting >= 0 && Child(waiting, roots[r]) < 0;
      if (trying) Insert(waiting, roots[r], codes_.nextCode);
      stack_.clear();
      stack_.push_back({roots[r], 1, roots[r], /*lastTransparent=*/r == 1});
      int branches = 0;
      while (!stack_.empty()) {
        Match at = stack_.back();
        stack_.pop_back();
        // Along one string to its end, putting aside the other symbol's string where both go
        // on. The innermost loop of the coder, written out with plain locals.
        const uint8_t* symbols = symbols_ + i;
        const uint8_t* keepable = keepable_ + i;
        const size_t left = count_ - i;
        int code = at.code;
        size_t length = at.length;
        bool lastTransparent = at.lastTransparent;
        while (length < left) {
          const int own = symbols[length];
          const bool two = keepable[length] != 0 && transparent_ >= 0 && transparent_ != own;
          // Of the two, first the kind (colour or transparent) the string took last, so that
          // the strings of an unchanged area stay of one kind.
          const bool transparentFirst = two && lastTransparent;
          const uint16_t* row = children_ + (static_cast<size_t>(code) << minCodeSize_);
          const uint16_t preferred = row[transparentFirst ? transparent_ : own];
          const uint16_t alternative = two ? row[transparentFirst ? own : transparent_] : kNone;
          if (preferred != kNone && alternative != kNone && branches < kMaxBranches) {
            ++branches;
            stack_.push_back({alternative, length + 1, at.first, !transparentFirst});
          }
          if (preferred != kNone) {
            code = preferred;
            lastTransparent = two ? transparentFirst : lastTransparent;
          } else if (alternative != kNone) {
            code = alternative;
            lastTransparent = !transparentFirst;
          } else {
            break;
          }
          ++length;
        }
        at = {code, length, at.first, lastTransparent};
        // The walk only lengthens the string, so its end is its longest.
        if (at.length > best.length) best = at;
      }
      if (trying) children_[Entry(waiting, roots[r])] = kNone;
    }
    return best;
  }

  void Reset() {
    full_ = false;
    codes_.nextCode = clearCode_ + 2;
    codes_.codeSize = minCodeSize_ + 1;
    // The single symbols have no strings yet; a longer string's row is emptied when it is made.
    std::fill(children_, children_ + (static_cast<ptrdiff_t>(clearCode_) << minCodeSize_), kNone);
  }
  // The table is a row of 2^minCodeSize children a code: the code of the string one symbol
  // longer, or kNone.
  size_t Entry(int code, int symbol) const {
    return (static_cast<size_t>(code) << minCodeSize_) | static_cast<size_t>(symbol);
  }
  int Child(int code, int symbol) const {
    const uint16_t child = children_[Entry(code, symbol)];
    return child == kNone ? -1 : child;
  }
  void Insert(int code, int symbol, int child) {
    children_[Entry(code, symbol)] = static_cast<uint16_t>(child);
    uint16_t* row = children_ + Entry(child, 0);
    std::fill(row, row + (ptrdiff_t{1} << minCodeSize_), kNone);
  }
  // One code at the current size; the size grows once the table's next code needs the bit.
  void Put(int code) {
    codes_.bits |= static_cast<uint32_t>(code) << codes_.bitCount;
    codes_.bitCount += codes_.codeSize;
    codes_.bitsOut += static_cast<uint64_t>(codes_.codeSize);
    while (codes_.bitCount >= 8) {
      Byte(static_cast<uint8_t>(codes_.bits));
      codes_.bits >>= 8;
      codes_.bitCount -= 8;
    }
    if (codes_.nextCode >= (1 << codes_.codeSize) && codes_.codeSize < 12) ++codes_.codeSize;
  }
  void Byte(uint8_t byte) {
    codes_.block[codes_.blockSize++] = byte;
    if (codes_.blockSize == sizeof codes_.block) FlushBlock();
  }
  void FlushBlock() {
    if (codes_.blockSize == 0) return;
    out_.push_back(static_cast<uint8_t>(codes_.blockSize));
    out_.insert(out_.end(), codes_.block, codes_.block + codes_.blockSize);
    codes_.blockSize = 0;
  }

  int minCodeSize_;
  int clearCode_;
  Codes codes_;
  bool full_ = false;
  size_t trialPixels_ = 0;
  Snapshot start_, kept_;             // a choice's start, and the full table's end of its trial
  std::vector<uint8_t> keptOut_;      // the bytes the full table sent in the trial
  std::vector<uint16_t> savedTable_;  // the full table's rows a fresh one has written
  int nextCodeFull_ = 0;              // the full table's next code
  const uint8_t* symbols_ = nullptr;
  const uint8_t* keepable_ = nullptr;
  size_t count_ = 0;
  int transparent_ = -1;
  std::vector<Match> stack_;
  std::vector<uint16_t>& storage_;
  uint16_t* children_ = nullptr;  // storage_'s, read in the innermost loop
  std::vector<uint8_t>& out_;
};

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

void PngError(png_structp png, png_const_charp) { std::longjmp(png_jmpbuf(png), 1); }
void PngWarning(png_structp, png_const_charp) {}

}  // namespace

bool WriteRawFrame(std::FILE* out, const IndexedPicture& picture) {
  const size_t pixels = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  return std::fwrite(picture.pixels, 1, pixels, out) == pixels &&
         std::fwrite(picture.palette, 1, kPaletteBytes, out) == static_cast<size_t>(kPaletteBytes);
}

bool WritePngFrame(std::FILE* out, const IndexedPicture& picture, ImageScale scale) {
  // Everything that lives across the setjmp is set up before it and not changed after, so a
  // libpng error can jump back here safely.
  std::vector<uint8_t> row(static_cast<size_t>(picture.width * scale.width));
  png_color colours[kPaletteColours];
  for (int i = 0; i < kPaletteColours; ++i) {
    const uint8_t* colour = picture.palette + 3 * i;
    colours[i] = png_color{colour[0], colour[1], colour[2]};
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width * scale.width),
               static_cast<png_uint_32>(picture.height * scale.height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, kPaletteColours);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    WidenRow(picture.pixels + y * picture.width, picture.width, scale.width, row.data());
    for (int repeat = 0; repeat < scale.height; ++repeat) png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::ferror(out) == 0;
}

GifAnimation::~GifAnimation() = default;

bool GifAnimation::Write(const void* data, size_t size) {
  if (writeError_ != 0) return false;
  if (std::fwrite(data, 1, size, out_) == size) return true;
  writeError_ = errno != 0 ? errno : EIO;
  return false;
}

bool GifAnimation::Begin(std::FILE* out, int width, int height, const uint8_t* palette,
                         ImageScale scale, bool animated) {
  out_ = out;
  width_ = width;
  height_ = height;
  scale_ = scale;
  animated_ = animated;
  for (int i = 0; i < kPaletteColours; ++i) beginRgb_[i] = PackedRgb(palette + 3 * i);
  shown_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  return true;
}

bool GifAnimation::AddFrame(const uint8_t* pixels, const uint8_t* palette,
                            uint16_t delayHundredths) {
  HeldFrame frame;
  for (int i = 0; i < kPaletteColours; ++i) frame.rgbOf[i] = PackedRgb(palette + 3 * i);
  frame.delay = delayHundredths;
  ++frames_;
  if (headerWritten_) {
    if (WriteFrame(pixels, frame.rgbOf, delayHundredths)) return true;
    errno = writeError_;
    return false;
  }
  frame.pixels.assign(pixels, pixels + shown_.size());
  held_.push_back(std::move(frame));
  if (held_.size() * shown_.size() < kHeldPixels) return true;
  if (WriteHeld(false)) return true;
  errno = writeError_;
  return false;
}

bool GifAnimation::Finish() {
  static constexpr uint8_t kTrailer = 0x3B;
  if (!WriteHeld(true) || !Write(&kTrailer, 1)) {
    errno = writeError_;
    return false;
  }
  if (std::fflush(out_) != 0 || std::ferror(out_) != 0) return false;
  return true;
}

// The table lists the colours by the number of held frames that change pixels to them, so
// that a colour most frames draw has a low index and a frame's highest index, which sets its
// code size, stays low; the rest of Begin's palette follows for the frames still to come, if
// any.
bool GifAnimation::WriteHeld(bool allHeld) {
  if (headerWritten_) return true;
  struct Use {
    uint32_t rgb;
    size_t frames = 0;
    size_t pixels = 0;
  };
  std::vector<Use> uses;
  auto useOf = [&uses](uint32_t rgb) -> Use& {
    for (Use& use : uses)
      if (use.rgb == rgb) return use;
    return uses.emplace_back(Use{rgb});
  };
  std::vector<uint32_t> before(shown_.size(), 0);
  for (size_t f = 0; f < held_.size(); ++f) {
    const HeldFrame& frame = held_[f];
    size_t changed[kPaletteColours] = {};
    for (size_t i = 0; i < before.size(); ++i) {
      const uint32_t rgb = frame.rgbOf[frame.pixels[i]];
      if (f == 0 || rgb != before[i]) ++changed[frame.pixels[i]];
      before[i] = rgb;
    }
    std::vector<uint32_t> drawn;
    for (int index = 0; index < kPaletteColours; ++index) {
      if (changed[index] == 0) continue;
      Use& use = useOf(frame.rgbOf[index]);
      use.pixels += changed[index];
      if (std::find(drawn.begin(), drawn.end(), use.rgb) == drawn.end()) {
        drawn.push_back(use.rgb);
        ++use.frames;
      }
    }
  }
  std::stable_sort(uses.begin(), uses.end(), [](const Use& a, const Use& b) {
    return a.frames != b.frames ? a.frames > b.frames : a.pixels > b.pixels;
  });
  colours_.clear();
  for (const Use& use : uses)
    if (colours_.size() < kPaletteColours) colours_.push_back(use.rgb);
  // With every frame held, the colours they use are all the table needs.
  for (int i = 0; i < kPaletteColours && !allHeld; ++i) {
    if (colours_.size() < kPaletteColours &&
        std::find(colours_.begin(), colours_.end(), beginRgb_[i]) == colours_.end())
      colours_.push_back(beginRgb_[i]);
  }
  const int entries = TableEntries(static_cast<int>(colours_.size()));

  std::vector<uint8_t> header = {'G', 'I', 'F', '8', '9', 'a'};
  AppendLittle16(header, width_ * scale_.width);
  AppendLittle16(header, height_ * scale_.height);
  header.push_back(static_cast<uint8_t>(0xF0 | SizeField(entries)));  // table, 8-bit colour
  header.push_back(0);                                                // background
  header.push_back(0);                                                // square pixels
  AppendTable(header, colours_, entries);
  if (animated_) {
    static constexpr uint8_t kLoopForEver[] = {0x21, 0xFF, 11,  'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                               'E',  '2',  '.', '0', 3,   1,   0,   0,   0};
    header.insert(header.end(), std::begin(kLoopForEver), std::end(kLoopForEver));
  }
  headerWritten_ = true;
  if (!Write(header.data(), header.size())) return false;
  for (const HeldFrame& frame : held_)
    if (!WriteFrame(frame.pixels.data(), frame.rgbOf, frame.delay)) return false;
  held_.clear();
  held_.shrink_to_fit();
  return true;
}

bool GifAnimation::WriteFrame(const uint8_t* pixels, const uint32_t* rgbOf,
                              uint16_t delayHundredths) {
  const bool first = written_ == 0;
  // Which pixels changed colour, and the rectangle around them; all of the first frame.
  changed_.resize(shown_.size());
  uint8_t* changed = changed_.data();
  const uint32_t* shown = shown_.data();
  for (size_t at = 0; at < shown_.size(); ++at)
    changed[at] = first || rgbOf[pixels[at]] != shown[at];
  int left = 0, top = 0, right = width_, bottom = height_;
  if (!first) {
    left = width_, top = height_, right = 0, bottom = 0;
    for (int y = 0; y < height_; ++y) {
      const uint8_t* row = changed + static_cast<size_t>(y) * static_cast<size_t>(width_);
      int x = 0;
      while (x < width_ && row[x] == 0) ++x;
      if (x == width_) continue;
      int end = width_;
      while (row[end - 1] == 0) --end;
      left = std::min(left, x), right = std::max(right, end);
      top = std::min(top, y), bottom = std::max(bottom, y + 1);
    }
    // A frame like the one before still needs an image: one unchanged pixel.
    if (right == 0) left = 0, top = 0, right = 1, bottom = 1;
  }
  auto eachPixel = [&](auto&& visit) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) visit(static_cast<size_t>(y * width_ + x));
  };

  // The file's table when it has every colour drawn, else one of the frame's own.
  std::vector<uint32_t> local;
  const std::vector<uint32_t>* table = &colours_;
  int fileIndex[kPaletteColours];  // each palette entry's index in the table, -1 for none
  auto mapPalette = [&] {
    for (int i = 0; i < kPaletteColours; ++i) {
      const auto found = std::find(table->begin(), table->end(), rgbOf[i]);
      fileIndex[i] = found == table->end() ? -1 : static_cast<int>(found - table->begin());
    }
  };
  mapPalette();
  bool missing = false;
  eachPixel([&](size_t at) { missing |= fileIndex[pixels[at]] < 0 && changed[at]; });
  if (missing) {
    // Every colour of the rectangle, the changed pixels' most used first: with one palette a
    // frame has at most 256, so the table holds them all, and an unchanged pixel can still be
    // sent as its colour should no index be free for transparency.
    size_t uses[kPaletteColours] = {};
    bool present[kPaletteColours] = {};
    eachPixel([&](size_t at) {
      uses[pixels[at]] += changed[at];
      present[pixels[at]] = true;
    });
    std::vector<int> order;
    for (int i = 0; i < kPaletteColours; ++i)
      if (present[i]) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&uses](int a, int b) { return uses[a] > uses[b]; });
    for (int i : order)
      if (std::find(local.begin(), local.end(), rgbOf[i]) == local.end()) local.push_back(rgbOf[i]);
    table = &local;
    mapPalette();
  }

  // The transparent index is the lowest one no changed pixel needs, so that the codes stay as
  // short as the frame's colours allow.
  bool used[kPaletteColours] = {};
  int highest = 0;
  eachPixel([&](size_t at) {
    if (!changed[at]) return;
    const int index = fileIndex[pixels[at]];
    used[index] = true;
    highest = std::max(highest, index);
  });
  int transparent = -1;
  for (int i = 0; i < kPaletteColours && !first && transparent < 0; ++i)
    if (!used[i]) transparent = i;
  highest = std::max(highest, transparent);
  int minCodeSize = 2;
  while ((1 << minCodeSize) <= highest) ++minCodeSize;

  // The rectangle at the file's scale. An unchanged pixel may go as its colour or as the
  // transparent index, marked keepable; as the transparent index alone when its colour's index
  // is past the frame's codes.
  const int rectWidth = (right - left) * scale_.width;
  const int rectHeight = (bottom - top) * scale_.height;
  const size_t rectPixels = static_cast<size_t>(rectWidth) * static_cast<size_t>(rectHeight);
  indices_.resize(rectPixels);
  keepable_.resize(rectPixels);
  for (int y = top; y < bottom; ++y) {
    const size_t rowStart = static_cast<size_t>((y - top) * scale_.height) * rectWidth;
    uint8_t* row = indices_.data() + rowStart;
    uint8_t* keepRow = keepable_.data() + rowStart;
    for (int x = left; x < right; ++x) {
      const size_t at = static_cast<size_t>(y * width_ + x);
      int index = fileIndex[pixels[at]];
      bool keepable = false;
      if (!changed[at]) {
        keepable = index >= 0 && index < (1 << minCodeSize);
        if (!keepable) index = transparent;
      }
      const size_t offset = static_cast<size_t>((x - left) * scale_.width);
      for (int i = 0; i < scale_.width; ++i) {
        row[offset + i] = static_cast<uint8_t>(index);
        keepRow[offset + i] = keepable;
      }
    }
    for (int repeat = 1; repeat < scale_.height; ++repeat) {
      std::memcpy(row + repeat * rectWidth, row, static_cast<size_t>(rectWidth));
      std::memcpy(keepRow + repeat * rectWidth, keepRow, static_cast<size_t>(rectWidth));
    }
  }
  for (size_t i = 0; i < shown_.size(); ++i) shown_[i] = rgbOf[pixels[i]];

  std::vector<uint8_t> image = {0x21, 0xF9, 4};  // the frame's delay, kept in place after it
  image.push_back(static_cast<uint8_t>(1 << 2 | (transparent >= 0 ? 1 : 0)));
  AppendLittle16(image, delayHundredths);
  image.push_back(static_cast<uint8_t>(transparent >= 0 ? transparent : 0));
  image.push_back(0);
  image.push_back(0x2C);
  AppendLittle16(image, left * scale_.width);
  AppendLittle16(image, top * scale_.height);
  AppendLittle16(image, rectWidth);
  AppendLittle16(image, rectHeight);
  if (table == &local) {
    const int entries = TableEntries(std::max(highest + 1, static_cast<int>(local.size())));
    image.push_back(static_cast<uint8_t>(0x80 | SizeField(entries)));
    AppendTable(image, local, entries);
  } else {
    image.push_back(0);
  }
  LzwWriter lzw(minCodeSize, lzwTable_, image);
  lzw.Encode(indices_.data(), keepable_.data(), rectPixels, transparent,
             static_cast<size_t>(rectWidth) * static_cast<size_t>(scale_.height));
  lzw.Finish();
  ++written_;
  return Write(image.data(), image.size());
}

}  // namespace capturekit
