// --listen on Windows (listener.h): not built there; the program says so in one line and ends
// as for a bad option, and a board runs the program as its DOOR32.SYS socket door instead.
#include "cli/exit_status.h"
#include "door/listener.h"
#include "door/standard_error.h"

namespace door {

int Listen(const ListenOptions&, const char* program, const std::function<int(int fd)>&) {
  SayOnStandardError(std::string(program) +
                     ": --listen: not on Windows; run it as the board's DOOR32.SYS door\n");
  return cli::kExitUsage;
}

}  // namespace door
