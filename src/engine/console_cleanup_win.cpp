#include "console_cleanup_win.h"

#include <windows.h>

#include <mutex>

#include "private_temp_win.h"

namespace orbent::platform {
namespace {

// Runs on the thread Windows starts for the event; takes the list's lock, so
// a job's own removal and this one never overlap.
BOOL WINAPI RemoveJobDirectories(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      std::lock_guard lock(LiveMutex());
      for (LiveDirectory* directory : LiveDirectories()) directory->RemoveLocked();
      break;
    }
    default:
      break;
  }
  return FALSE;  // on to the next handler: the default one ends the process
}

}  // namespace

void InstallConsoleCleanup() {
  static std::once_flag handler_once;
  std::call_once(handler_once,
                 [] { ::SetConsoleCtrlHandler(RemoveJobDirectories, TRUE); });
}

}  // namespace orbent::platform
