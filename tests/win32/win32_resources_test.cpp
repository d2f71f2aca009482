// The window gives back everything it makes: its font, its picture and its
// windows, however it goes (the close box, or its object destroyed while it is
// open) and after a change of DPI that replaced the font and the picture.

#include <gtest/gtest.h>
#include <windows.h>

#include "form_fixture.h"
#include "gui_resources.h"

namespace {

// The measures see what the window makes, one by one, and see it go; else a
// leak could hide behind a count that never moves.
TEST(Win32Resources, TheMeasuresSeeAFontABitmapAndAWindowComeAndGo) {
  const int gdi = LiveGdiObjects();
  HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                           L"Tahoma");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(LiveGdiObjects(), gdi + 1);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, 640, -384, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* pixels = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(LiveGdiObjects(), gdi + 2);
  DeleteObject(font);
  DeleteObject(bitmap);
  EXPECT_EQ(LiveGdiObjects(), gdi);

  const int user = LiveUserObjects();
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  HWND child = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD, 0, 0, 5, 5, window, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_GE(LiveUserObjects(), user + 2);
  DestroyWindow(window);
  EXPECT_EQ(LiveUserObjects(), user);
}

// One life of the window as a user gives it: shown, walked to the patch page,
// moved to a monitor of another DPI, then closed.
void OneWindow(bool close_box) {
  FormFixture f;
  f.GoToPage(2);
  RECT suggested{0, 0, 900, 600};
  SendMessageW(f.form->hwnd(), WM_DPICHANGED, MAKEWPARAM(120, 120),
               reinterpret_cast<LPARAM>(&suggested));
  f.Pump();
  if (close_box) {
    SendMessageW(f.form->hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    f.Pump();
    ASSERT_FALSE(f.form->IsOpen());
  }
  // Else the object goes with its window still open.
}

TEST(Win32Resources, TenWindowsLeaveNoGdiObjectOrWindowBehind) {
  // The first window makes what a process makes once: the window classes,
  // the rich edit's and the common controls' caches.
  OneWindow(/*close_box=*/true);
  const int gdi = LiveGdiObjects();
  const int user = LiveUserObjects();
  for (int i = 0; i < 10; ++i) OneWindow(/*close_box=*/i % 2 == 0);
  EXPECT_EQ(LiveGdiObjects() - gdi, 0) << "GDI objects left by ten windows";
  EXPECT_EQ(LiveUserObjects() - user, 0) << "USER objects left by ten windows";
}

}  // namespace
