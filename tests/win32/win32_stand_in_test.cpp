// A build that carries the stand-in patch says so across the top of the
// window, in the engine's words on a yellow line; a build with the real
// translation shows no such line.

#include <gtest/gtest.h>
#include <windows.h>

#include "color_ref.h"
#include "fake_win_services.h"
#include "form_fixture.h"
#include "orbent/build_info.h"

namespace {

TEST(Win32StandIn, TheWindowMarksAStandInPatch) {
  for (const bool stand_in : {true, false}) {
    SCOPED_TRACE(stand_in ? "stand-in patch" : "real patch");
    FormFixture f(stand_in);
    HWND line = f.form->Control("Label2");
    ASSERT_EQ(line != nullptr, stand_in);
    if (!stand_in) continue;

    EXPECT_TRUE(IsWindowVisible(line));
    EXPECT_EQ(f.Text("Label2"), W(orbent::kStandInNotice));
    // Inside the window, above the notebook and clear of it, and on top of
    // the picture: at its middle the user sees the line, not the picture.
    RECT r, client, notebook, overlap;
    GetWindowRect(line, &r);
    MapWindowPoints(nullptr, f.form->hwnd(), reinterpret_cast<POINT*>(&r), 2);
    GetClientRect(f.form->hwnd(), &client);
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right &&
                r.bottom <= client.bottom);
    GetWindowRect(f.Control("Notebook1"), &notebook);
    MapWindowPoints(nullptr, f.form->hwnd(), reinterpret_cast<POINT*>(&notebook), 2);
    EXPECT_FALSE(IntersectRect(&overlap, &r, &notebook));
    EXPECT_LE(r.bottom, notebook.top);
    const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    EXPECT_EQ(ChildWindowFromPointEx(f.form->hwnd(), middle, CWP_SKIPINVISIBLE), line);

    // Whole and readable: the text in the line's font fits its width.
    HDC dc = GetDC(line);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(line, WM_GETFONT, 0, 0)));
    const std::wstring text = f.Text("Label2");
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(line, dc);
    EXPECT_GT(extent.cx, 0);
    EXPECT_LE(extent.cx, r.right - r.left);

    // Drawn in the shared colours, apart from everything else.
    HDC memory = CreateCompatibleDC(nullptr);
    SendMessageW(f.form->hwnd(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(memory),
                 reinterpret_cast<LPARAM>(line));
    using orbent::win32::ColorRefOf;
    EXPECT_EQ(GetBkColor(memory), ColorRefOf(orbent::ui::kStandInNoticeColor));
    EXPECT_EQ(GetTextColor(memory), ColorRefOf(orbent::ui::kStandInNoticeTextColor));
    SendMessageW(f.form->hwnd(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(memory),
                 reinterpret_cast<LPARAM>(f.Control("Label1")));
    EXPECT_EQ(GetBkColor(memory), ColorRefOf(orbent::ui::kPanelColor));
    EXPECT_NE(ColorRefOf(orbent::ui::kPanelColor),
              ColorRefOf(orbent::ui::kStandInNoticeColor));
    DeleteDC(memory);
  }
}

// The window as the program makes it follows the build: this suite is built
// with the generated stand-in unless ORBENT_PATCH_FILE named another patch.
TEST(Win32StandIn, ThisBuildMarksItsOwnPatch) {
  FakeWinServices services;
  orbent::win32::TForm1 form(services);
  EXPECT_EQ(form.Control("Label2") != nullptr, orbent::EmbeddedPatchIsStandIn());
}

}  // namespace
