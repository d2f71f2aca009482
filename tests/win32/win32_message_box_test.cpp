// The real message and error boxes (MessageBoxW): a long line reaches them
// broken between words, or in a path after a separator, and the box wraps
// none of it again, so no word ("파일에") is ever cut in two.

#include <gtest/gtest.h>

#include <string>

#include "form_fixture.h"
#include "system_gui_services.h"
#include "window_texts.h"

namespace {

// What the box showed, as laid out once it had been made.
struct BoxSeen {
  std::wstring text;
  bool box_wraps = false;
};

thread_local BoxSeen* g_seen = nullptr;

BOOL CALLBACK InspectText(HWND child, LPARAM) {
  wchar_t class_name[16] = {};
  GetClassNameW(child, class_name, 16);
  const int length = GetWindowTextLengthW(child);
  if (_wcsicmp(class_name, L"Static") != 0 || length == 0) return TRUE;
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(child, text.data(), length + 1)));
  g_seen->text = text;
  // The text laid out at the width the box gave it, against its own lines
  // alone: more height means the box wrapped a line itself.
  HDC dc = GetDC(child);
  HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(child, WM_GETFONT, 0, 0)));
  RECT client;
  GetClientRect(child, &client);
  constexpr UINT kLayout = DT_LEFT | DT_EXPANDTABS | DT_NOPREFIX | DT_CALCRECT;
  RECT wrapped{0, 0, client.right, 0};
  DrawTextW(dc, text.c_str(), -1, &wrapped, kLayout | DT_WORDBREAK);
  RECT own_lines{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), -1, &own_lines, kLayout);
  SelectObject(dc, old);
  ReleaseDC(child, dc);
  g_seen->box_wraps = wrapped.bottom > own_lines.bottom;
  return FALSE;
}

LRESULT CALLBACK AfterBoxMade(int code, WPARAM wparam, LPARAM lparam) {
  const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lparam);
  if (code == HC_ACTION && sent->message == WM_INITDIALOG) {
    EnumChildWindows(sent->hwnd, InspectText, 0);
    PostMessageW(sent->hwnd, WM_COMMAND, IDOK, 0);
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// Whether `shown` is `text` with breaks ("\r\n") put only in place of a
// space or after a path separator; the reason when not.
std::string BreaksOnlyBetweenWords(const std::wstring& text, const std::wstring& shown) {
  std::size_t i = 0;
  for (std::size_t j = 0; j < shown.size(); ++j) {
    const bool is_break = shown.compare(j, 2, L"\r\n") == 0;
    if (i < text.size() && shown[j] == text[i]) {
      ++i;
    } else if (is_break && i < text.size() && text[i] == L' ') {
      ++i, ++j;
    } else if (is_break && i > 0 && (text[i - 1] == L'\\' || text[i - 1] == L'/')) {
      ++j;
    } else {
      return "breaks inside a word at " + std::to_string(i);
    }
  }
  return i == text.size() ? "" : "text cut short";
}

TEST(Win32MessageBox, LongLinesBreakOnlyBetweenWordsAndTheBoxWrapsNone) {
  const struct {
    const char* name;
    bool error_box;
    std::wstring text;
  } kCases[] = {
      {"error with a long path", true,
       L"\"C:\\users\\사용자\\게임\\게임보이 어드밴스\\롬파일 모음\\모라비네 (K) "
       L"[v0.9].gba\" 파일에 쓸 수 없습니다: 접근이 거부되었습니다."},
      {"long sentence", false, W(orbent::ui::kUnusableNameMessage)},
      {"path without spaces", false,
       L"패치 성공\r\nC:\\users\\player\\games\\gameboy-advance\\collections\\"
       L"korean-patches\\모라비네-(K)-[v0.9].gba"},
  };
  orbent::win32::SystemGuiServices services;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    BoxSeen seen;
    g_seen = &seen;
    HHOOK hook =
        SetWindowsHookExW(WH_CALLWNDPROCRET, AfterBoxMade, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    if (c.error_box) {
      services.ShowError(nullptr, c.text.c_str());
    } else {
      services.ShowMessage(nullptr, c.text);
    }
    UnhookWindowsHookEx(hook);
    g_seen = nullptr;
    ASSERT_FALSE(seen.text.empty()) << "no box";
    EXPECT_NE(seen.text, c.text) << "no line broken";
    EXPECT_FALSE(seen.box_wraps) << "the box wraps a line itself";
    EXPECT_EQ(BreaksOnlyBetweenWords(c.text, seen.text), "");
  }
}

}  // namespace
