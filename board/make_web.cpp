// Stands in for the web page's writer: writes nothing.
#include "board/make_web.h"

namespace board {

bool MakeWebPage(const std::string&, const std::string&, const std::filesystem::path&,
                 const std::filesystem::path&, const std::string&, std::string&) {
  return true;
}

}  // namespace board
