/*
 * Finds a window's DPI and the outer size for a given client area, preferring the per-DPI
 * functions of user32.dll and falling back to older calls where they are absent.
 */
#include "dpi.h"

namespace orbent::win32 {

namespace {

// Windows 10 functions, looked up at run time so the program still starts on
// Windows 7 and 8.
template <typename Function>
Function User32Function(const char* name) {
  const FARPROC proc = GetProcAddress(GetModuleHandleW(L"user32.dll"), name);
  return reinterpret_cast<Function>(reinterpret_cast<void*>(proc));
}

}  // namespace

int DpiOfWindow(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  // Looked up on the first call only; a null result is kept too, and selects the fallback each
  // time.
  static const auto get_dpi = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
  if (get_dpi != nullptr) {
    // Zero means the window handle was invalid; the screen's DPI then answers instead.
    if (const UINT dpi = get_dpi(window); dpi != 0) return static_cast<int>(dpi);
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

SIZE WindowSizeForClient(SIZE client, DWORD style, DWORD ex_style, int dpi) {
  using AdjustForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjust_for_dpi =
      User32Function<AdjustForDpiFn>("AdjustWindowRectExForDpi");
  // The adjustment pushes the edges outwards, so left and top turn negative: -8 and 808 around an
  // 800-pixel client make a width of 816.
  RECT r{0, 0, client.cx, client.cy};
  if (adjust_for_dpi != nullptr) {
    adjust_for_dpi(&r, style, FALSE, ex_style, static_cast<UINT>(dpi));
  } else {
    AdjustWindowRectEx(&r, style, FALSE, ex_style);
  }
  return {r.right - r.left, r.bottom - r.top};
}

}  // namespace orbent::win32
