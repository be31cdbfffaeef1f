/*
 * Decides by the last four characters alone, without opening the file.
 */
#include "board/windows_programs.h"

namespace board {

bool IsWindowsProgram(std::string_view path) {
  constexpr std::string_view kSuffix = ".exe";
  if (path.size() < kSuffix.size()) return false;
  const std::string_view end = path.substr(path.size() - kSuffix.size());
  // Setting bit 20h lowers a capital: 'E' (45h) becomes 'e' (65h).
  for (size_t i = 0; i < kSuffix.size(); ++i)
    if ((end[i] | 0x20) != kSuffix[i]) return false;
  return true;
}

}  // namespace board
