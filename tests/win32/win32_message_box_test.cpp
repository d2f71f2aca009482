// The real message, error and question boxes (MessageBoxW): a long line
// reaches them broken between words, or in a path after a separator, and the
// box wraps none of it again, so no word ("파일에") is ever cut in two. The
// question box says 예 and 아니요, and only 예 answers yes.

#include <gtest/gtest.h>

#include <string>

#include "form_fixture.h"
#include "orbent/dump_record.h"
#include "orbent/patch_job.h"
#include "system_gui_services.h"
#include "wide_text.h"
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

// What the window asks of a ROM that is not the recorded dump, with
// figures of the length the job shows.
std::wstring DumpQuestion() {
  const orbent::FileFigures found{4096, 0x0123ABCD, {}};
  const orbent::FileFigures needed{8 * 1024 * 1024, 0xFEDC3210, {0xAB, 0xCD}};
  return orbent::WideWithWindowsLineBreaks(orbent::DifferentDumpFinding(found, needed) +
                                           "\n\n" +
                                           std::string(orbent::ui::kPatchAnywayQuestion));
}

enum class Box { kMessage, kError, kQuestion };

TEST(Win32MessageBox, LongLinesBreakOnlyBetweenWordsAndTheBoxWrapsNone) {
  const struct {
    const char* name;
    Box box;
    std::wstring text;
  } kCases[] = {
      {"error with a long path", Box::kError,
       L"\"C:\\users\\사용자\\게임\\게임보이 어드밴스\\롬파일 모음\\모라비네 (K) "
       L"[v0.9].gba\" 파일에 쓸 수 없습니다: 접근이 거부되었습니다."},
      {"long sentence", Box::kMessage, W(orbent::ui::kUnusableNameMessage)},
      {"path without spaces", Box::kMessage,
       L"패치 성공\r\nC:\\users\\player\\games\\gameboy-advance\\collections\\"
       L"korean-patches\\모라비네-(K)-[v0.9].gba"},
      {"question of a dump", Box::kQuestion, DumpQuestion()},
  };
  orbent::win32::SystemGuiServices services;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    BoxSeen seen;
    g_seen = &seen;
    HHOOK hook =
        SetWindowsHookExW(WH_CALLWNDPROCRET, AfterBoxMade, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    switch (c.box) {
      case Box::kMessage:
        services.ShowMessage(nullptr, c.text);
        break;
      case Box::kError:
        services.ShowError(nullptr, c.text.c_str());
        break;
      case Box::kQuestion:
        services.AskYesNo(nullptr, c.text);
        break;
    }
    UnhookWindowsHookEx(hook);
    g_seen = nullptr;
    ASSERT_FALSE(seen.text.empty()) << "no box";
    EXPECT_NE(seen.text, c.text) << "no line broken";
    EXPECT_FALSE(seen.box_wraps) << "the box wraps a line itself";
    EXPECT_EQ(BreaksOnlyBetweenWords(c.text, seen.text), "");
  }
}

// How a test answers the question box.
enum class Answer { kReturn, kEscape, kCloseBox, kClickYes };

// The question box as it showed, its buttons captioned by then.
struct QuestionSeen {
  bool active = false;
  std::wstring title;
  std::wstring text;
  std::wstring yes;  // the captions of the buttons that answer yes and no
  std::wstring no;
  bool no_is_default = false;  // the default button, and the focus on it
};

thread_local QuestionSeen* g_question = nullptr;
thread_local Answer g_answer = Answer::kReturn;

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Sees the box once it shows, active with the focus on one of its buttons,
// then answers it as the user would: a key on the focused button, the close
// box, or a click on 예. Looked for at each message the box's loop takes, the
// first of which may come before the box shows.
LRESULT CALLBACK AnswerOnceShown(int code, WPARAM wparam, LPARAM lparam) {
  HWND box = GetActiveWindow();
  HWND focus = GetFocus();
  if (code == HC_ACTION && !g_question->active && box != nullptr &&
      IsWindowVisible(box) && focus != nullptr && GetParent(focus) == box) {
    HWND yes = GetDlgItem(box, IDOK);
    HWND no = GetDlgItem(box, IDCANCEL);
    *g_question = {
        true,
        TextOf(box),
        TextOf(GetDlgItem(box, 0xFFFF)),  // the box's text control
        TextOf(yes),
        TextOf(no),
        (GetWindowLongW(no, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON && focus == no};
    switch (g_answer) {
      case Answer::kReturn:
      case Answer::kEscape: {
        const WPARAM key = g_answer == Answer::kReturn ? VK_RETURN : VK_ESCAPE;
        const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
        PostMessageW(focus, WM_KEYDOWN, key, 1 | (scan << 16));
        PostMessageW(focus, WM_KEYUP, key, 1 | (scan << 16) | (3LL << 30));
        break;
      }
      case Answer::kCloseBox:
        PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
      case Answer::kClickYes:
        PostMessageW(yes, BM_CLICK, 0, 0);
        break;
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// MessageBoxW's own Yes and No box cannot be answered with Esc or its close
// box; this one can, and all but 예 answer no.
TEST(Win32MessageBox, TheQuestionBoxAnswersYesOnlyToYes) {
  const struct {
    const char* name;
    Answer answer;
    bool yes;
  } kCases[] = {
      {"Enter, on the default", Answer::kReturn, false},
      {"Esc", Answer::kEscape, false},
      {"the close box", Answer::kCloseBox, false},
      {"예 clicked", Answer::kClickYes, true},
  };
  const std::wstring text = W(orbent::ui::kPatchAnywayQuestion);
  orbent::win32::SystemGuiServices services;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    QuestionSeen seen;
    g_question = &seen;
    g_answer = c.answer;
    HHOOK hook =
        SetWindowsHookExW(WH_GETMESSAGE, AnswerOnceShown, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    const bool answer = services.AskYesNo(nullptr, text);
    UnhookWindowsHookEx(hook);
    g_question = nullptr;

    ASSERT_TRUE(seen.active) << "no box";
    EXPECT_EQ(answer, c.yes);
    EXPECT_EQ(seen.title, L"Orbent Patcher");
    EXPECT_EQ(seen.text, text);
    EXPECT_EQ(seen.yes, L"예");
    EXPECT_EQ(seen.no, L"아니요");
    EXPECT_TRUE(seen.no_is_default);
  }
}

}  // namespace
