// The GIF's LZW coder (lzw_coder.h): the code table as a small hash of (code, symbol) to the
// code one symbol longer, the longest string search over both symbols of a pixel that may go
// transparent, and the trial of a cleared table against a full one.
#include "capturekit/lzw_coder.h"

#include <algorithm>

namespace capturekit {
namespace {

class LzwCoder {
 public:
  // table: room for the code table, kept by the caller from image to image.
  LzwCoder(int minCodeSize, std::vector<uint32_t>& table, std::vector<uint8_t>& out)
      : minCodeSize_(minCodeSize), clearCode_(1 << minCodeSize), storage_(table), out_(out) {
    storage_.resize(2 * kSlots);
    slots_ = storage_.data();
    savedSlots_ = slots_ + kSlots;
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
  // The table: each string's entry is the string one symbol shorter and that symbol (the key,
  // code << 8 | symbol) with its code, key << 12 | code, in the first free slot from the key's
  // hash on. At most 4094 strings in 8192 slots keep the runs short, and the 32 KB stay in the
  // nearest cache, where rows of children for every code took megabytes.
  static constexpr int kSlotBits = 13;
  static constexpr size_t kSlots = size_t{1} << kSlotBits;
  static constexpr uint32_t kEmpty = 0xFFFFFFFF;  // no key reaches it: code 4095 has no strings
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
    std::copy(slots_, slots_ + kSlots, savedSlots_);
    Put(clearCode_);
    Reset();
    at.waiting = -1;
    // Given up once it has taken more bits than the full table took for all of them.
    while (at.next < end && codes_.bitsOut - start_.codes.bitsOut <= keptBits) Step(at);
    const uint64_t clearedBits = codes_.bitsOut - start_.codes.bitsOut;
    const size_t clearedPixels = at.next - start_.at.next;
    if (clearedBits * keptPixels < keptBits * clearedPixels) return;

    Restore(kept_, at);
    out_.resize(start_.outSize);
    out_.insert(out_.end(), keptOut_.begin(), keptOut_.end());
    std::copy(savedSlots_, savedSlots_ + kSlots, slots_);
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
      const bool trying = waiting >= 0 && Child(waiting, roots[r]) == kNone;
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
          const uint16_t preferred = Child(code, transparentFirst ? transparent_ : own);
          const uint16_t alternative = two ? Child(code, transparentFirst ? own : transparent_) : kNone;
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
      // The entry tried was the last one made, so its slot was free before it.
      if (trying) slots_[Find(Key(waiting, roots[r]))] = kEmpty;
    }
    return best;
  }

  void Reset() {
    full_ = false;
    codes_.nextCode = clearCode_ + 2;
    codes_.codeSize = minCodeSize_ + 1;
    std::fill(slots_, slots_ + kSlots, kEmpty);
  }
  static uint32_t Key(int code, int symbol) {
    return static_cast<uint32_t>(code) << 8 | static_cast<uint32_t>(symbol);
  }
  // The slot that holds key's entry, or the free one where the search for it ends.
  size_t Find(uint32_t key) const {
    size_t slot = (key * 2654435761u) >> (32 - kSlotBits);
    for (;;) {
      const uint32_t entry = slots_[slot];
      if (entry == kEmpty || entry >> 12 == key) return slot;
      slot = (slot + 1) & (kSlots - 1);
    }
  }
  // The code of the string code's plus symbol, or kNone.
  uint16_t Child(int code, int symbol) const {
    const uint32_t entry = slots_[Find(Key(code, symbol))];
    return entry == kEmpty ? kNone : static_cast<uint16_t>(entry & 0xFFF);
  }
  void Insert(int code, int symbol, int child) {
    const uint32_t key = Key(code, symbol);
    slots_[Find(key)] = key << 12 | static_cast<uint32_t>(child);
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
  const uint8_t* symbols_ = nullptr;
  const uint8_t* keepable_ = nullptr;
  size_t count_ = 0;
  int transparent_ = -1;
  std::vector<Match> stack_;
  std::vector<uint32_t>& storage_;  // the table's slots, and the full table's while a cleared one is tried
  uint32_t* slots_ = nullptr;
  uint32_t* savedSlots_ = nullptr;
  std::vector<uint8_t>& out_;
};

}  // namespace

void AppendLzwImage(int minCodeSize, const LzwSymbols& image, std::vector<uint32_t>& table,
                    std::vector<uint8_t>& out) {
  LzwCoder coder(minCodeSize, table, out);
  coder.Encode(image.symbols, image.keepable, image.count, image.transparent, image.rowPixels);
  coder.Finish();
}

}  // namespace capturekit
