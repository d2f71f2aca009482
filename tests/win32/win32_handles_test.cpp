// The owners of what the window takes from Windows give it back on every way
// out: the memory DC that paints the background picture holds the picture
// only while it lives, and painting leaves no GDI object behind.

#include <gtest/gtest.h>
#include <windows.h>

#include "form_fixture.h"
#include "gui_resources.h"
#include "win_handles.h"

namespace {

TEST(Win32Handles, ABitmapDcHoldsItsBitmapOnlyWhileItLives) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 4;
  info.bmiHeader.biHeight = 4;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  const orbent::win32::UniqueBitmap bitmap(
      CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
  ASSERT_NE(bitmap, nullptr);
  HDC other = CreateCompatibleDC(nullptr);
  ASSERT_NE(other, nullptr);
  const int gdi = LiveGdiObjects();
  {
    const orbent::win32::BitmapDc dc(nullptr, bitmap.get());
    ASSERT_NE(dc.get(), nullptr);
    EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_BITMAP), bitmap.get());
    // Selected into one DC, a bitmap cannot be selected into another.
    EXPECT_EQ(SelectObject(other, bitmap.get()), nullptr);
    EXPECT_EQ(LiveGdiObjects(), gdi + 1);
  }
  EXPECT_EQ(LiveGdiObjects(), gdi);
  const HGDIOBJ own = SelectObject(other, bitmap.get());
  EXPECT_NE(own, nullptr) << "the bitmap is still selected into the DC";
  SelectObject(other, own);
  DeleteDC(other);
}

TEST(Win32Handles, PaintingThePictureAndTheHotspotLeavesNoGdiObjectBehind) {
  FormFixture f;
  HWND picture = f.Control("Image1");
  HWND hotspot = f.Control("Shape1");
  ShowWindow(hotspot, SW_SHOWNA);
  const auto paint = [&] {
    for (HWND window : {picture, hotspot}) {
      RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
  };
  paint();  // whatever the first paint makes once
  const int gdi = LiveGdiObjects();
  for (int i = 0; i < 20; ++i) paint();
  EXPECT_EQ(LiveGdiObjects(), gdi);
}

}  // namespace
