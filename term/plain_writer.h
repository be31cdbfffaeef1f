// The screen as plain text, for a caller whose terminal takes no escape sequences (an ASCII
// caller): no colours and no cursor moves, only printable ASCII, carriage return, line feed
// and backspace. The first update sends the screen's rows from the top, each up to its last
// visible character; after that only the row the far cursor stands on can be changed (by
// going back over it) and rows below it added, which is all the ad does once its screen is
// painted: the marquee's row is written again at every step, and the break sign and the rows
// after it are added below. Codes outside ASCII become the nearest plain text: a letter with an
// accent the letter without it ("e" for e acute), the German sharp s "ss", 0FEh, the separator,
// an asterisk.
//
// The last column is never written, as a terminal that wraps at once would then put the line
// feed that ends the row one row too far down; a row's text stops one column short of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "term/screen_writer.h"

namespace term {

class PlainWriter final : public ScreenWriter {
 public:
  PlainWriter(int width, int height);

  void Update(const uint8_t* cells, int column, int row, std::string& out) override;
  // Plain text changes no colours: nothing to put back.
  void Finish(std::string&) override {}

  // The printable ASCII character that stands for a code page 437 code.
  static char PlainCharacter(uint8_t code);
  // The printable ASCII that stands for it: PlainCharacter, or two letters for the letters
  // that are two ("ss", "ae", ...).
  static std::string_view PlainText(uint8_t code);

 private:
  std::string RowText(const uint8_t* cells, int row) const;
  // Brings the far cursor's row from what it shows to text.
  void RewriteRow(const std::string& text, std::string& out);

  int width_;
  int height_;
  int row_ = 0;        // the row the far cursor is on; 0 before the first update
  int column_ = 1;     // and its column there
  std::string shown_;  // what that row shows, from column 1
};

}  // namespace term
