/*
 * Compares the two ads' names and numbers after reducing each to what matters, and words a warning
 * when either pair disagrees. Folded and Digits build the reduced copies, and DifferentBoards does
 * the comparing and picks the phrases.
 */
#include "programs/board/same_board.h"

#include <string_view>

namespace board {

namespace {

constexpr char kNoBreakSpace = '\xFF';  // code page 437's, blank as the space is

// The name as compared: no blanks, ASCII letters in lower case.
std::string Folded(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' || c == kNoBreakSpace) continue;
    // Only ASCII capitals are changed, so an accented capital still differs from its small letter.
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

// Grouping does not count: 313-555-0100 and (313) 555.0100 both become 3135550100.
std::string Digits(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

}  // namespace

std::string DifferentBoards(const tunnelad::TunnelBoard& tunnel,
                            const bannerad::BannerBoard& banner) {
  const std::string title = Folded({tunnel.title.chars, static_cast<size_t>(tunnel.title.length)});
  const std::string name = Folded({banner.name.text, banner.name.length});
  // The empty title is ruled out first because an empty string is found in any name, which would
  // count as agreement.
  const bool sameName = !title.empty() && (title.find(name) != std::string::npos ||
                                           name.find(title) != std::string::npos);
  const bool sameNumber =
      Digits({tunnel.number.chars, static_cast<size_t>(tunnel.number.length)}) ==
      Digits({banner.dialInNumber.text, banner.dialInNumber.length});
  if (sameName && sameNumber) return {};
  const char* what = !sameName && !sameNumber ? "boards and numbers"
                     : !sameName              ? "boards"
                                              : "numbers";
  return std::string("the two ads name different ") + what + ": tunnelad's title " +
         (sameName ? "and bannerad's name agree" : "is not bannerad's name") +
         ", tunnelad's number " +
         (sameNumber ? "is bannerad's" : "has other digits than bannerad's") +
         " (a [board] table gives both one name and number)";
}

}  // namespace board
