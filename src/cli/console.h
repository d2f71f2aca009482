#pragma once

// The terminal as each system has it: how orbent-patch gets its arguments and
// how its texts reach the user. console_posix.cpp and console_win.cpp each
// implement this and hold the program's entry point, which hands the
// arguments to RunOrbentPatch.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace orbent::cli {

// The program proper (orbent_patch.cpp): `args` are the command line as UTF-8,
// the program's own name first. Returns the exit status.
int RunOrbentPatch(const std::vector<std::string>& args);

// For a command line that cannot even be parsed (an argument that is no
// text): prints the usage error for `reason` as RunOrbentPatch prints one and
// returns the usage error's exit status.
int RefuseCommandLine(std::string_view reason);

// Whether `stream` (stdout or stderr) is an interactive terminal.
bool IsTerminal(std::FILE* stream);

// Writes the UTF-8 `text` to `stream` (stdout or stderr) and flushes it. A
// Windows console gets it as UTF-16, so Korean shows whatever the console's
// code page; files, pipes and POSIX terminals get the bytes as they are, with
// no line-end translation. Returns false when it could not be written, with
// errno EPIPE on every system when the stream is a pipe whose reader has gone.
bool WriteText(std::FILE* stream, std::string_view text);

}  // namespace orbent::cli
