#include "orbent/process_setup.h"

namespace orbent {

// Nothing to do on Windows. A process there has no descriptors 0-2 that a new
// file could take: the standard handles are apart from the handles of the
// files the engine opens, and a missing one stays missing. Nor are there
// signals: Ctrl+C, Ctrl+Break and a closed console reach the program through
// a console control handler, which runs on a thread of its own and may take
// locks, so the file layer (platform_files_win.cpp) installs it by itself on
// its first job.
void PrepareProcess() {}

}  // namespace orbent
