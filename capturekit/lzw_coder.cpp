// The GIF's LZW coder (lzw_coder.h): the code table as rows of children, the longest string
// search over both symbols of a pixel that may go transparent, and the trial of a cleared table
// against a full one.
#include "capturekit/lzw_coder.h"

#include <algorithm>

namespace capturekit {
namespace {

class LzwCoder {
 public:
  // table: room for the code table, kept by the caller from image to image.
  LzwCoder(int minCodeSize, std::vector<uint16_t>& table, std::vector<uint8_t>& out)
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

}  // namespace

void AppendLzwImage(int minCodeSize, const LzwSymbols& image, std::vector<uint16_t>& table,
                    std::vector<uint8_t>& out) {
  LzwCoder coder(minCodeSize, table, out);
  coder.Encode(image.symbols, image.keepable, image.count, image.transparent, image.rowPixels);
  coder.Finish();
}

}  // namespace capturekit
