// The terms gate: Agree and Disagree unlock when, and only when, the terms
// have been scrolled to their end, by whatever means; then they stay
// unlocked. Once the window has begun to close the gate does nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form_fixture.h"

namespace {

enum class Means {
  kWheel,
  kArrowButton,
  kThumbDrag,
  kTrackClick,
  kPageDown,
  kCtrlEnd,
  kDownKey
};

struct MeansCase {
  const char* name;
  Means means;
  // Whether the pane only ever moves down. Keys that move the caret may show
  // the end for a moment and settle a little above it (Wine's rich edit
  // does, on Page Down), which unlocks the buttons as any sight of the end
  // does.
  bool monotonic;
};

constexpr MeansCase kMeans[] = {
    {"mouse wheel", Means::kWheel, true},
    {"arrow button", Means::kArrowButton, true},
    {"dragging the thumb", Means::kThumbDrag, true},
    {"clicking the track", Means::kTrackClick, true},
    {"Page Down", Means::kPageDown, false},
    {"Ctrl+End", Means::kCtrlEnd, true},
    {"down arrow key", Means::kDownKey, false},
};

// One user action of the given kind, aimed at scrolling the terms down. The
// scroll bar's parts send the pane what Windows sends for them.
void ScrollDownOnce(const FormFixture& f, Means means) {
  HWND pane = f.Control("RichEdit1");
  switch (means) {
    case Means::kWheel: {
      RECT r;
      GetWindowRect(pane, &r);
      SendMessageW(pane, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA),
                   MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
      break;
    }
    case Means::kArrowButton:
      SendMessageW(pane, WM_VSCROLL, SB_LINEDOWN, 0);
      SendMessageW(pane, WM_VSCROLL, SB_ENDSCROLL, 0);
      break;
    case Means::kThumbDrag: {
      // Halfway, then to the end, then let go.
      const SCROLLINFO info = f.TermsScroll();
      const int last = info.nMax - static_cast<int>(info.nPage) + 1;
      for (const int pos : {last / 2, last}) {
        SendMessageW(pane, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, pos), 0);
      }
      SendMessageW(pane, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, last), 0);
      SendMessageW(pane, WM_VSCROLL, SB_ENDSCROLL, 0);
      break;
    }
    case Means::kTrackClick:
      SendMessageW(pane, WM_VSCROLL, SB_PAGEDOWN, 0);
      SendMessageW(pane, WM_VSCROLL, SB_ENDSCROLL, 0);
      break;
    case Means::kPageDown:
      f.PressKey(VK_NEXT);
      break;
    case Means::kCtrlEnd:
      f.PressKey(VK_END, /*ctrl=*/true);
      break;
    case Means::kDownKey:
      f.PressKey(VK_DOWN);
      break;
  }
  f.Pump();
}

TEST(Win32TermsGate, TheTermsNeedScrolling) {
  FormFixture f;
  const SCROLLINFO info = f.TermsScroll();
  EXPECT_EQ(info.nPos, 0);
  EXPECT_GT(info.nMax, static_cast<int>(info.nPage));
  EXPECT_TRUE(GetWindowLongPtrW(f.Control("RichEdit1"), GWL_STYLE) & WS_VSCROLL);
}

TEST(Win32TermsGate, EveryWayOfScrollingUnlocksExactlyAtTheEnd) {
  for (const MeansCase& c : kMeans) {
    FormFixture f;
    ASSERT_EQ(GetFocus(), f.Control("RichEdit1")) << c.name;
    ASSERT_FALSE(f.Enabled("Button1")) << c.name;
    // Scrolls until the pane stops moving (the arrow keys first move the
    // caret down the lines in view). Every action that still moved the pane
    // must have found the buttons locked; where the pane may settle above
    // the end, every place it settled more than a page above the end must
    // have left them locked.
    struct Stop {
      int pos;
      bool unlocked;
    };
    std::vector<Stop> stops;
    int still = 0;
    for (int actions = 0; still < 20 && actions < 300; ++actions) {
      const int before = f.TermsScroll().nPos;
      const bool unlocked_before = f.Enabled("Button1");
      ScrollDownOnce(f, c.means);
      if (f.TermsScroll().nPos == before) {
        ++still;
        continue;
      }
      still = 0;
      stops.push_back({f.TermsScroll().nPos, f.Enabled("Button1")});
      if (c.monotonic) {
        ASSERT_FALSE(unlocked_before) << c.name << ": unlocked at " << before;
      }
    }
    const SCROLLINFO end = f.TermsScroll();
    EXPECT_GT(end.nPos, 0) << c.name;
    EXPECT_TRUE(f.Enabled("Button1")) << c.name;
    EXPECT_TRUE(f.Enabled("Button2")) << c.name;
    for (const Stop& stop : stops) {
      if (stop.unlocked) {
        EXPECT_GE(stop.pos, end.nPos - static_cast<int>(end.nPage))
            << c.name << ": unlocked at " << stop.pos << ", the end is at " << end.nPos;
      }
    }
  }
}

TEST(Win32TermsGate, NothingButScrollingUnlocks) {
  FormFixture f;
  HWND pane = f.Control("RichEdit1");
  SendMessageW(pane, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
  f.PressKey(VK_RIGHT);
  f.PressKey(VK_HOME, /*ctrl=*/true);
  f.PressKey(VK_TAB);
  SendMessageW(pane, WM_SETFOCUS, 0, 0);
  InvalidateRect(pane, nullptr, TRUE);
  UpdateWindow(pane);
  f.Pump();
  EXPECT_EQ(f.TermsScroll().nPos, 0);
  EXPECT_FALSE(f.Enabled("Button1"));
  EXPECT_FALSE(f.Enabled("Button2"));
}

TEST(Win32TermsGate, StaysUnlockedAfterScrollingBack) {
  FormFixture f;
  f.PressKey(VK_END, /*ctrl=*/true);
  ASSERT_TRUE(f.Enabled("Button1"));
  f.PressKey(VK_HOME, /*ctrl=*/true);
  EXPECT_EQ(f.TermsScroll().nPos, 0);
  EXPECT_TRUE(f.Enabled("Button1"));
  EXPECT_TRUE(f.Enabled("Button2"));
}

// Scrolls the pane to its end from inside its own teardown, after the window
// has begun to close, and records whether that unlocked the buttons.
struct TeardownProbe {
  static inline WNDPROC below = nullptr;
  static inline HWND agree = nullptr;
  static inline bool scrolled_to_end = false;
  static inline bool unlocked = true;

  static LRESULT CALLBACK Proc(HWND pane, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_DESTROY) {
      CallWindowProcW(below, pane, WM_VSCROLL, SB_BOTTOM, 0);
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      info.fMask = SIF_ALL;
      GetScrollInfo(pane, SB_VERT, &info);
      scrolled_to_end =
          info.nPos > 0 && info.nPos + static_cast<int>(info.nPage) >= info.nMax;
      unlocked = IsWindowEnabled(agree) != FALSE;
    }
    return CallWindowProcW(below, pane, message, wparam, lparam);
  }
};

TEST(Win32TermsGate, DoesNothingOnceTheWindowIsClosing) {
  FormFixture f;
  HWND pane = f.Control("RichEdit1");
  TeardownProbe::agree = f.Control("Button1");
  TeardownProbe::below = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      pane, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TeardownProbe::Proc)));
  SendMessageW(f.form->hwnd(), WM_CLOSE, 0, 0);
  ASSERT_FALSE(f.form->IsOpen());
  EXPECT_TRUE(TeardownProbe::scrolled_to_end);
  EXPECT_FALSE(TeardownProbe::unlocked);
}

}  // namespace
