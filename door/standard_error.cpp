#include "door/standard_error.h"

#include <unistd.h>

namespace door {

void SayOnStandardError(const std::string& line) {
  if (write(STDERR_FILENO, line.data(), line.size()) < 0) {
  }
}

}  // namespace door
