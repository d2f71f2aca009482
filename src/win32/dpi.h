#pragma once

#include <windows.h>

#include "window_layout.h"

namespace orbent::win32 {

// The window's layout tables are in pixels at 96 pixels per inch; the window
// is per-monitor DPI aware and scales them to the monitor it is on.
inline constexpr int kDesignDpi = 96;

inline int Scale(int value, int dpi) { return MulDiv(value, dpi, kDesignDpi); }

inline RECT Scale(const ui::Rect& r, int dpi) {
  const int left = Scale(r.left, dpi);
  const int top = Scale(r.top, dpi);
  return {left, top, left + Scale(r.width, dpi), top + Scale(r.height, dpi)};
}

// The DPI `window` is shown at: its monitor's on Windows 10 and later, the
// system's before.
int DpiOfWindow(HWND window);

// The outer size of a window with `style` and `ex_style` whose client area is
// `client`, at `dpi`.
SIZE WindowSizeForClient(SIZE client, DWORD style, DWORD ex_style, int dpi);

}  // namespace orbent::win32
