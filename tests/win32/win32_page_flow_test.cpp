// The page flow, the keyboard and the window's shape: terms, notice, patch in
// that order; the focus where the user's keys should go; the dialog keys.

#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "form_fixture.h"
#include "page_flow.h"
#include "wide_text.h"
#include "window_layout.h"

namespace {

using orbent::ui::kNoticePage;
using orbent::ui::kPatchPage;
using orbent::ui::kTermsPage;

// Each test builds its own FormFixture around a live window, drives it through clicks, keys or raw
// window messages, and reads the result back from Windows as well as from the form. The page tests
// start from GoToPage, whose index counts from 0 (terms) to 2 (patch), and the key tests rely on
// the focus that page gives. The window tests compare real rectangles, styles, captions and fonts
// with the layout tables, scaled to the DPI in force.
TEST(Win32PageFlow, OpensOnTheTermsWithTheButtonsLockedAndTheKeysInThePane) {
  FormFixture f;
  EXPECT_EQ(f.form->ActivePage(), kTermsPage);
  EXPECT_FALSE(f.Enabled("Button1"));
  EXPECT_FALSE(f.Enabled("Button2"));
  EXPECT_EQ(GetFocus(), f.Control("RichEdit1"));
  EXPECT_TRUE(IsWindowVisible(f.Control("RichEdit1")));
  EXPECT_FALSE(IsWindowVisible(f.Control("RichEdit2")));
  EXPECT_FALSE(IsWindowVisible(f.Control("RichEdit3")));
}

TEST(Win32PageFlow, AgreeAndOkLeadToThePatchPageAndMoveTheFocus) {
  FormFixture f;
  f.GoToPage(1);
  EXPECT_EQ(f.form->ActivePage(), kNoticePage);
  EXPECT_EQ(GetFocus(), f.Control("RichEdit2"));
  EXPECT_TRUE(IsWindowVisible(f.Control("Button3")));
  EXPECT_FALSE(IsWindowVisible(f.Control("Button1")));

  f.Click("Button3");
  EXPECT_EQ(f.form->ActivePage(), kPatchPage);
  EXPECT_EQ(GetFocus(), f.Control("RichEdit3"));
  EXPECT_FALSE(f.Enabled("Button5"));
  EXPECT_EQ(f.Text("Edit1"), L"");
}

TEST(Win32PageFlow, ACaptionThatNamesNoPageChangesNothing) {
  FormFixture f;
  // Starting on the notice rather than the terms means that a fall back to the first page would
  // show up as a change too.
  f.GoToPage(1);
  f.form->ShowPage("no such page");
  EXPECT_EQ(f.form->ActivePage(), kNoticePage);
}

TEST(Win32PageFlow, DisagreeClosesTheWindow) {
  FormFixture f;
  // Button2 opens disabled, so the terms are scrolled to their end before it is pressed.
  f.ScrollTermsToEnd();
  f.Click("Button2");
  EXPECT_FALSE(f.form->IsOpen());
}

TEST(Win32PageFlow, TheCloseBoxClosesFromEveryPage) {
  for (int page = 0; page < 3; ++page) {
    // Closing ends the window, so each page needs a fresh one.
    FormFixture f;
    f.GoToPage(page);
    // WM_SYSCOMMAND with SC_CLOSE is what a click on the close box produces, so the test takes the
    // user's route rather than sending WM_CLOSE directly.
    SendMessageW(f.form->hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    f.Pump();
    EXPECT_FALSE(f.form->IsOpen()) << "page " << page;
  }
}

TEST(Win32PageFlow, TabAndShiftTabWalkThePageInTabOrder) {
  FormFixture f;
  f.GoToPage(2);
  // Patch is disabled until a ROM is chosen, so Tab passes it by.
  const std::array forward = {"Edit1", "Button4", "RichEdit3", "Edit1"};
  // The page opens with the focus in RichEdit3, so the third Tab comes back there and the fourth
  // shows that the order wraps to Edit1.
  for (const char* name : forward) {
    f.PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), f.Control(name)) << "Tab to " << name;
  }
  const std::array backward = {"RichEdit3", "Button4", "Edit1"};
  // Carries on from Edit1, where the forward walk ended, so the first Shift+Tab wraps backwards to
  // RichEdit3.
  for (const char* name : backward) {
    f.PressKey(VK_TAB, /*ctrl=*/false, /*shift=*/true);
    EXPECT_EQ(GetFocus(), f.Control(name)) << "Shift+Tab to " << name;
  }
}

TEST(Win32PageFlow, EnterOrSpacePressTheFocusedButton) {
  for (const WORD key : {WORD{VK_SPACE}, WORD{VK_RETURN}}) {
    FormFixture f;
    f.GoToPage(1);
    f.PressKey(VK_TAB);
    // The focus opened in RichEdit2 and one Tab moved it here; if it had not, the key below would
    // test some other control.
    ASSERT_EQ(GetFocus(), f.Control("Button3"));
    f.PressKey(key);
    EXPECT_EQ(f.form->ActivePage(), kPatchPage) << "key " << key;
  }
}

// A held key presses once: Browse, which keeps the focus, is pressed by the
// first Enter and not again by each of the keyboard's repeats (with a real
// dialog, the repeats left over after Enter confirmed it would open it again).
TEST(Win32PageFlow, AHeldEnterOrSpacePressesOnce) {
  for (const WORD key : {WORD{VK_RETURN}, WORD{VK_SPACE}}) {
    FormFixture f;
    f.GoToPage(2);
    f.PressKey(VK_TAB);
    f.PressKey(VK_TAB);
    ASSERT_EQ(GetFocus(), f.Control("Button4")) << "key " << key;
    f.HoldKey(key, /*repeats=*/5);
    // Each press of Browse adds one entry to dialogs, so a repeat that got through would raise the
    // count above 1.
    EXPECT_EQ(f.services.dialogs.size(), 1u) << "key " << key;
    EXPECT_EQ(GetFocus(), f.Control("Button4")) << "key " << key;
    // And the next press presses again.
    f.PressKey(key);
    EXPECT_EQ(f.services.dialogs.size(), 2u) << "key " << key;
  }
}

TEST(Win32PageFlow, EnterAndEscInATextPressNothing) {
  FormFixture f;
  f.GoToPage(1);
  ASSERT_EQ(GetFocus(), f.Control("RichEdit2"));
  // In a standard dialog Enter presses the default button and Esc sends IDCANCEL, even from a
  // text; here neither may turn the page or close the window.
  f.PressKey(VK_RETURN);
  f.PressKey(VK_ESCAPE);
  EXPECT_EQ(f.form->ActivePage(), kNoticePage);
  EXPECT_TRUE(f.form->IsOpen());
}

TEST(Win32Window, HasTheFixedClientAreaAndOnlyMinimiseAndClose) {
  FormFixture f;
  RECT client;
  GetClientRect(f.form->hwnd(), &client);
  // A client rectangle starts at 0,0, so right and bottom are its width and height.
  EXPECT_EQ(client.right, orbent::win32::Scale(orbent::ui::kClientWidth, f.form->Dpi()));
  EXPECT_EQ(client.bottom,
            orbent::win32::Scale(orbent::ui::kClientHeight, f.form->Dpi()));
  const LONG_PTR style = GetWindowLongPtrW(f.form->hwnd(), GWL_STYLE);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  wchar_t title[64];
  GetWindowTextW(f.form->hwnd(), title, 64);
  EXPECT_STREQ(title, L"Orbent Patcher");
}

// Every control of the tables where they put it, with its caption.
TEST(Win32Window, PlacesEveryControlOfThePagesAsTheTablesSay) {
  FormFixture f;
  for (const orbent::ui::PageEntry& page : orbent::ui::Pages()) {
    for (const orbent::ui::ControlEntry& entry : page.controls) {
      HWND control = f.Control(entry.name);
      RECT r;
      GetWindowRect(control, &r);
      // Turns screen coordinates into the parent's client coordinates, which the tables use; a
      // RECT is passed as its two corner points, hence the 2.
      MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
      const RECT want = orbent::win32::Scale(entry.bounds, f.form->Dpi());
      EXPECT_EQ(r.left, want.left) << entry.name;
      EXPECT_EQ(r.top, want.top) << entry.name;
      EXPECT_EQ(r.right, want.right) << entry.name;
      EXPECT_EQ(r.bottom, want.bottom) << entry.name;
      // No page has been visited yet, so this compares the state each control was created in, on
      // the hidden pages too.
      EXPECT_EQ(IsWindowEnabled(control) != FALSE, entry.enabled) << entry.name;
      if (entry.kind == orbent::ui::ControlKind::kButton ||
          entry.kind == orbent::ui::ControlKind::kLabel) {
        EXPECT_EQ(f.Text(entry.name), W(entry.text)) << entry.name;
      }
    }
    EXPECT_EQ(f.Text(page.group_box.name), W(page.group_box.text)) << page.group_box.name;
  }
}

TEST(Win32Window, ScalesEverythingWhenTheMonitorsDpiChanges) {
  FormFixture f;
  // 125% and 150%: the null display driver's screen is too small for the
  // window at 200%, which Windows would shrink to fit.
  for (const int dpi : {120, 144}) {
    RECT suggested{10, 20, 10 + 1000, 20 + 700};
    // The new DPI goes in both words, for X and Y, and the rectangle is only read during this
    // synchronous call.
    SendMessageW(f.form->hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    RECT client;
    GetClientRect(f.form->hwnd(), &client);
    // The client size follows the DPI, not the suggested rectangle: 640 x 384 becomes 800 x 480 at
    // 120 and 960 x 576 at 144. The second change starts from the already scaled window, so
    // scaling that piled up would fail here.
    EXPECT_EQ(client.right, 640 * dpi / 96) << dpi;
    EXPECT_EQ(client.bottom, 384 * dpi / 96) << dpi;
    RECT button;
    GetWindowRect(f.Control("Button2"), &button);
    MapWindowPoints(nullptr, GetParent(f.Control("Button2")),
                    reinterpret_cast<POINT*>(&button), 2);
    EXPECT_EQ(button.left, orbent::win32::Scale(190, dpi)) << dpi;
    EXPECT_EQ(button.right - button.left, orbent::win32::Scale(73, dpi)) << dpi;
    LOGFONTW font{};
    GetObjectW(
        reinterpret_cast<HFONT>(SendMessageW(f.Control("Button2"), WM_GETFONT, 0, 0)),
        sizeof font, &font);
    // A negative lfHeight asks for a character height rather than a cell height: -15 at 120 DPI,
    // -18 at 144.
    EXPECT_EQ(font.lfHeight, -12 * dpi / 96) << dpi;
  }
}

// Whatever font the system gives, every Korean text has its glyphs: no boxes.
TEST(Win32Window, TheWindowsFontHasEveryHangulSyllableOfItsTexts) {
  FormFixture f;
  auto font =
      reinterpret_cast<HFONT>(SendMessageW(f.Control("Button1"), WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  HDC dc = GetDC(f.form->hwnd());
  HGDIOBJ old = SelectObject(dc, font);
  wchar_t face[LF_FACESIZE] = {};
  // The face actually selected, which can differ from the one requested; it is used only in the
  // failure message.
  GetTextFaceW(dc, LF_FACESIZE, face);
  for (const orbent::ui::PageEntry& page : orbent::ui::Pages()) {
    for (const orbent::ui::ControlEntry& entry : page.controls) {
      std::wstring text = W(entry.text);
      // Control characters such as line breaks have no glyph of their own and would be reported as
      // missing.
      std::erase_if(text, [](wchar_t c) { return c < 0x20; });
      if (text.empty()) continue;
      std::wstring glyphs(text.size(), L'\0');
      // Writes one 16-bit index per UTF-16 unit, which fits the wchar_t buffer on Windows. The
      // flag makes a missing glyph come back as 0xFFFF, the value searched for below.
      GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()),
                       reinterpret_cast<WORD*>(glyphs.data()),
                       GGI_MARK_NONEXISTING_GLYPHS);
      EXPECT_EQ(glyphs.find(wchar_t{0xFFFF}), std::wstring::npos)
          << entry.name << " in " << orbent::Utf8ForDisplay(face);
    }
  }
  // The font must leave the device context before that is released, as the window's controls still
  // use it.
  SelectObject(dc, old);
  ReleaseDC(f.form->hwnd(), dc);
}

}  // namespace
