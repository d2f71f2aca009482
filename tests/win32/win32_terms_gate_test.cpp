// The terms gate: Agree and Disagree unlock when, and only when, the terms'
// last line has been in view from its top to its bottom, by whatever means
// and at whatever scale; then they stay unlocked. Once the window has begun
// to close the gate does nothing.

#include <gtest/gtest.h>
#include <richedit.h>

#include <string>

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
};

constexpr MeansCase kMeans[] = {
    {"mouse wheel", Means::kWheel},
    {"arrow button", Means::kArrowButton},
    {"dragging the thumb", Means::kThumbDrag},
    {"clicking the track", Means::kTrackClick},
    // Wine's rich edit scrolls to the end for a moment during the first
    // Page Down, then settles with the last line half hidden.
    {"Page Down", Means::kPageDown},
    {"Ctrl+End", Means::kCtrlEnd},
    {"down arrow key", Means::kDownKey},
};

// The monitor DPIs the window is moved to: 100%, 150% and 200%.
constexpr int kDpis[] = {96, 144, 192};

// Where the terms' last line is, measured otherwise than the gate does: the
// text's last character, as high as the step from the first line to the
// second, against the pane's client area.
struct LastLine {
  LONG top;
  LONG bottom;
  LONG client_bottom;
  bool InView() const { return top >= 0 && bottom <= client_bottom; }
};

LastLine MeasureLastLine(HWND pane) {
  const auto top_of = [pane](LRESULT char_index) {
    POINTL at{};
    SendMessageW(pane, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), char_index);
    return at.y;
  };
  GETTEXTLENGTHEX length{GTL_NUMCHARS | GTL_PRECISE, 1200};
  const LRESULT chars =
      SendMessageW(pane, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0);
  const LONG height = top_of(SendMessageW(pane, EM_LINEINDEX, 1, 0)) - top_of(0);
  RECT client;
  GetClientRect(pane, &client);
  const LONG top = top_of(chars - 1);
  return {top, top + height, client.bottom};
}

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

TEST(Win32TermsGate, EveryWayOfScrollingUnlocksExactlyWhenTheLastLineShows) {
  for (const int dpi : kDpis) {
    for (const MeansCase& c : kMeans) {
      const std::string name =
          std::string(c.name) + " at " + std::to_string(dpi) + " DPI";
      FormFixture f;
      if (dpi != f.form->Dpi()) {
        RECT suggested{0, 0, 1400, 900};
        SendMessageW(f.form->hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        f.Pump();
      }
      HWND pane = f.Control("RichEdit1");
      ASSERT_EQ(GetFocus(), pane) << name;
      ASSERT_FALSE(f.Enabled("Button1")) << name;
      ASSERT_FALSE(MeasureLastLine(pane).InView()) << name;
      // Scrolls until the pane stops moving (the arrow keys first move the
      // caret down the lines in view). After every action the buttons are
      // unlocked exactly when the last line has shown whole, after this
      // action or an earlier one.
      bool shown = false;
      int still = 0;
      for (int actions = 0; still < 20 && actions < 300; ++actions) {
        const int before = f.TermsScroll().nPos;
        ScrollDownOnce(f, c.means);
        const LastLine line = MeasureLastLine(pane);
        shown = shown || line.InView();
        ASSERT_EQ(f.Enabled("Button1"), shown)
            << name << ": scrolled to " << f.TermsScroll().nPos << ", the last line at "
            << line.top << ".." << line.bottom << " of " << line.client_bottom;
        still = f.TermsScroll().nPos == before ? still + 1 : 0;
      }
      // The end of the scroll bar's track shows the last line whole.
      EXPECT_GT(f.TermsScroll().nPos, 0) << name;
      EXPECT_TRUE(MeasureLastLine(pane).InView()) << name;
      EXPECT_TRUE(f.Enabled("Button1")) << name;
      EXPECT_TRUE(f.Enabled("Button2")) << name;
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
