// The tunnelad program in a character terminal or as a door: what the program's main hands
// over to when its command line asks for a terminal.
#pragma once

namespace tunnelad {

// The options of the terminal and the door, for the program's usage.
extern const char* const kTerminalUsage;

// Whether the command line asks for the terminal or the door: --terminal, --dropfile, an
// option only they take, or a drop file's path given alone.
bool WantsTerminal(int argc, const char* const* argv);

// The whole program in the terminal or as a door, usage its --help; returns its status.
int TerminalMain(int argc, char** argv, const char* usage);

}  // namespace tunnelad
