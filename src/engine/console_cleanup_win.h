#pragma once

// The removal of the private temporary directories when the console ends
// the program. Private to the Windows file layer.

namespace orbent::platform {

// Ctrl+C, Ctrl+Break and closing the console window end a console program
// through its control handlers, which Windows runs on a thread of their own.
// The files go with the process's handles in any case; the handler installed
// here removes the directories in LiveDirectories() as well, then lets the
// system's default handler end the process. Installed once per process; later
// calls do nothing. Thread-safe.
void InstallConsoleCleanup();

}  // namespace orbent::platform
