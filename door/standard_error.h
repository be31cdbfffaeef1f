// The lines a door writes to standard error. In a door, standard error may be the operator's
// log or even the caller's line, so each line goes in one write, and a standard error that is
// gone is no reason to stop.
#pragma once

#include <string>

namespace door {

void SayOnStandardError(const std::string& line);

// What a door says when the caller has gone, at whatever moment it finds out:
// "PROGRAM: the caller's line is gone".
inline std::string LineGoneLine(const char* program) {
  return std::string(program) + ": the caller's line is gone\n";
}

}  // namespace door
