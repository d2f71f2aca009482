// The homepage hotspot: the frame shows strictly inside its rectangle, the
// pointer is a hand over it, and every press on it opens the homepage once.

#include <gtest/gtest.h>

#include "form_fixture.h"
#include "homepage_url.h"
#include "window_cases.h"
#include "window_texts.h"

namespace {

// Sends the move straight to the picture, in its client pixels, with `held` as the MK_ flags of
// the buttons down. The real pointer stays where it is, and the handler has run by the time this
// returns.
void MoveOverPicture(const FormFixture& f, int x, int y, WPARAM held = 0) {
  SendMessageW(f.Control("Image1"), WM_MOUSEMOVE, held, MAKELPARAM(x, y));
}

bool FrameShown(const FormFixture& f) {
  return IsWindowVisible(f.Control("Shape1")) != FALSE;
}

TEST(Win32Hotspot, TheFrameShowsStrictlyInsideItsRectangle) {
  FormFixture f;
  ASSERT_EQ(f.form->Dpi(), 96) << "the cases are in pixels at 96 DPI";
  EXPECT_FALSE(FrameShown(f));
  // One window takes all the moves in turn, so each case starts with the frame as the previous one
  // left it.
  for (const orbent::testing::HotspotMove& c : orbent::testing::kHotspotMoves) {
    MoveOverPicture(f, c.x, c.y);
    EXPECT_EQ(FrameShown(f), c.shown) << c.name;
  }
}

TEST(Win32Hotspot, ThePointerIsAHandOverTheFrame) {
  FormFixture f;
  MoveOverPicture(f, 560, 370);
  HWND shape = f.Control("Shape1");
  // No real pointer moves here, so the cursor request Windows would send is made by hand: the
  // hit-test code in the low word, the mouse message in the high one.
  SendMessageW(shape, WM_SETCURSOR, reinterpret_cast<WPARAM>(shape),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  // System cursors are shared, so loading the hand again gives the same handle to compare with.
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
}

TEST(Win32Hotspot, EveryPressOfAnyButtonOpensTheHomepageOnce) {
  FormFixture f;
  MoveOverPicture(f, 560, 370);
  HWND shape = f.Control("Shape1");
  const std::pair<UINT, UINT> presses[] = {{WM_LBUTTONDOWN, WM_LBUTTONUP},
                                           {WM_RBUTTONDOWN, WM_RBUTTONUP},
                                           {WM_MBUTTONDOWN, WM_MBUTTONUP},
                                           {WM_XBUTTONDOWN, WM_XBUTTONUP}};
  for (const auto& [down, up] : presses) {
    SendMessageW(shape, down, 0, MAKELPARAM(10, 10));
    SendMessageW(shape, up, 0, MAKELPARAM(10, 10));
  }
  // A double-click is two presses.
  for (int i = 0; i < 2; ++i) {
    SendMessageW(shape, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageW(shape, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  }
  // Four buttons pressed once each and two left presses make 6; a release that also opened the
  // page would add to them.
  const std::vector<std::wstring> want(6, W(orbent::ui::HomepageUrl));
  EXPECT_EQ(f.services.opened_urls, want);
  EXPECT_TRUE(f.services.messages.empty());
}

TEST(Win32Hotspot, NoBrowserIsToldInTheMessageBox) {
  FormFixture f;
  f.services.browser_starts = false;
  MoveOverPicture(f, 560, 370);
  // No release follows: the press alone must try the browser and report the failure.
  SendMessageW(f.Control("Shape1"), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  EXPECT_EQ(f.services.messages,
            std::vector<std::wstring>{W(orbent::ui::kBrowserFailedMessage)});
}

TEST(Win32Hotspot, APressOnThePictureKeepsThePointerUntilTheButtonsAreUp) {
  FormFixture f;
  HWND picture = f.Control("Image1");
  SendMessageW(picture, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(400, 300));
  EXPECT_EQ(GetCapture(), picture);
  // The drag enters the hotspot: the frame follows, nothing opens.
  MoveOverPicture(f, 560, 370, MK_LBUTTON);
  EXPECT_TRUE(FrameShown(f));
  // The capture sends this press to the picture although it lies inside the hotspot. The flags
  // name the buttons down after each event, so the left release still carries MK_RBUTTON.
  SendMessageW(picture, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, MAKELPARAM(560, 370));
  SendMessageW(picture, WM_LBUTTONUP, MK_RBUTTON, MAKELPARAM(560, 370));
  EXPECT_EQ(GetCapture(), picture);  // the right button is still down
  SendMessageW(picture, WM_RBUTTONUP, 0, MAKELPARAM(560, 370));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(f.services.opened_urls.empty());
}

}  // namespace
