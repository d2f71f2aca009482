/*
 * Drives a real form on the test's own thread as a user would, through window messages. Actions
 * send or post their input and then pump, so its effects have been handled before the test looks
 * at the form. Keys go to whichever window has the focus, which is why the constructor shows and
 * activates the form first.
 */
#include "form_fixture.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>

#include "message_loop.h"
#include "wide_text.h"

std::wstring W(std::string_view utf8) { return orbent::Wide(utf8); }

FormFixture::FormFixture(bool stand_in_patch, orbent::ui::WindowController::PatchJob job)
    : form(std::make_unique<orbent::win32::TForm1>(services, stand_in_patch,
                                                   std::move(job))) {
  ShowWindow(form->hwnd(), SW_SHOW);
  SetForegroundWindow(form->hwnd());
  SetActiveWindow(form->hwnd());
  Pump();
}

HWND FormFixture::Control(std::string_view name) const {
  HWND control = form->Control(name);
  EXPECT_NE(control, nullptr) << "no control named " << name;
  return control;
}

std::wstring FormFixture::Text(std::string_view name) const {
  HWND control = Control(name);
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  // The reported length can exceed the real one, so the string is cut to what was copied, which
  // also drops the terminator.
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

void FormFixture::Pump() const { orbent::win32::DeliverPendingMessages(*form); }

void FormFixture::Click(std::string_view button) const {
  // A user cannot press a disabled button; BM_CLICK would.
  HWND control = Control(button);
  ASSERT_TRUE(IsWindowEnabled(control)) << button << " is disabled";
  SendMessageW(control, BM_CLICK, 0, 0);
  Pump();
}

void FormFixture::PressKey(WORD key, bool ctrl, bool shift) const {
  BYTE state[256] = {};
  if (ctrl) state[VK_CONTROL] = state[VK_LCONTROL] = 0x80;
  if (shift) state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
  // Posted key messages do not change the key state, so the modifiers are set by hand and must
  // stay down until Pump has handled the keys.
  SetKeyboardState(state);
  HWND focus = GetFocus();
  const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
  PostMessageW(focus, WM_KEYDOWN, key, 1 | (scan << 16));
  PostMessageW(focus, WM_KEYUP, key, 1 | (scan << 16) | (3u << 30));
  Pump();
  BYTE released[256] = {};
  SetKeyboardState(released);
}

// Three repeats give four WM_KEYDOWN messages and one WM_KEYUP; bit 30 marks the repeats as
// already down.
void FormFixture::HoldKey(WORD key, int repeats) const {
  HWND focus = GetFocus();
  const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
  constexpr LPARAM kWasDown = LPARAM{1} << 30;
  constexpr auto kReleasing = static_cast<LPARAM>(UINT{1} << 31);
  PostMessageW(focus, WM_KEYDOWN, key, 1 | scan);
  for (int i = 0; i < repeats; ++i) {
    PostMessageW(focus, WM_KEYDOWN, key, 1 | scan | kWasDown);
  }
  PostMessageW(focus, WM_KEYUP, key, 1 | scan | kWasDown | kReleasing);
  Pump();
}

SCROLLINFO FormFixture::TermsScroll() const {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(Control("RichEdit1"), SB_VERT, &info);
  return info;
}

void FormFixture::ScrollTermsToEnd() const {
  SendMessageW(Control("RichEdit1"), WM_VSCROLL, SB_BOTTOM, 0);
  Pump();
}

// Assumes that the form is on its first page; page 2 takes both steps, and 0 does nothing.
void FormFixture::GoToPage(int page) const {
  if (page >= 1) {
    ScrollTermsToEnd();
    Click("Button1");
  }
  if (page >= 2) Click("Button3");
}

HDROP MakeDrop(const std::vector<std::wstring>& paths) {
  // Each path takes its length plus a terminator, and one more zero ends the list: "a" and "bc"
  // need 1 + 2 + 3 = 6. GHND zeroes the block, so that last zero is never written.
  std::size_t chars = 1;
  for (const std::wstring& p : paths) chars += p.size() + 1;
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  auto* out = reinterpret_cast<wchar_t*>(drop + 1);
  for (const std::wstring& p : paths) {
    out = std::copy(p.begin(), p.end(), out);
    *out++ = L'\0';
  }
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}
