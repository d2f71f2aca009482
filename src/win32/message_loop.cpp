/*
 * Takes the thread's messages from the queue, waiting or not, and lets the form claim one before
 * Windows translates and dispatches it.
 */
#include "message_loop.h"

#include <windows.h>

#include "Unit1.h"

namespace orbent::win32 {

namespace {

void Deliver(TForm1& form, MSG& msg) {
  if (form.PreTranslateMessage(msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

}  // namespace

int RunMessageLoop(TForm1& form) {
  MSG msg;
  while (form.IsOpen()) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(msg.wParam);  // WM_QUIT, e.g. at log-off
    if (got == -1) return 1;
    Deliver(form, msg);
  }
  return 0;
}

void DeliverPendingMessages(TForm1& form) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // PeekMessageW has taken WM_QUIT off the queue; posted again, it still ends the GetMessageW
      // loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    Deliver(form, msg);
  }
}

}  // namespace orbent::win32
