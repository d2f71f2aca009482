/*
 * Passes the engine's progress and messages on to the window; UpdateWindow paints the bar without
 * waiting for the message loop, and texts are widened before they are shown.
 */
#include "win_sinks.h"

#include <commctrl.h>

#include "wide_text.h"
#include "win_gui_services.h"

namespace orbent::win32 {

void ProgressBarSink::SetMax(int32_t max) {
  SendMessageW(bar_, PBM_SETRANGE32, 0, max);
  UpdateWindow(bar_);
}

void ProgressBarSink::SetPosition(int32_t position) {
  SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  UpdateWindow(bar_);
}

void MessageBoxSink::ShowMessage(const std::string& text) {
  services_.ShowMessage(owner_, WideWithWindowsLineBreaks(text));
}

}  // namespace orbent::win32
