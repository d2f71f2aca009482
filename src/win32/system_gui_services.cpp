#include "system_gui_services.h"

#include <shellapi.h>

#include <new>
#include <stdexcept>

#include "message_box_lines.h"
#include "wide_text.h"
#include "window_errors.h"
#include "window_texts.h"

namespace orbent::win32 {

namespace {

// MessageBoxW captions its buttons in the system's language; the program's
// boxes say theirs (ui::kMessageBoxButton, kYesButton, kNoButton)
// everywhere. A hook on the box's activation renames them before they are
// first drawn.
struct ButtonCaptions {
  const wchar_t* ok;
  const wchar_t* cancel;  // nullptr: a box without Cancel
};
thread_local HHOOK g_caption_hook = nullptr;
thread_local ButtonCaptions g_captions{};

LRESULT CALLBACK RenameButtons(int code, WPARAM wparam, LPARAM lparam) noexcept {
  if (code == HCBT_ACTIVATE) {
    const auto box = reinterpret_cast<HWND>(wparam);
    SetDlgItemTextW(box, IDOK, g_captions.ok);
    if (g_captions.cancel != nullptr) SetDlgItemTextW(box, IDCANCEL, g_captions.cancel);
    UnhookWindowsHookEx(g_caption_hook);
    g_caption_hook = nullptr;
    return 0;
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// MessageBoxW with its buttons captioned as `captions` says.
int ShowCaptionedBox(HWND owner, const std::wstring& text, const std::wstring& title,
                     UINT type, ButtonCaptions captions) {
  g_captions = captions;
  g_caption_hook =
      SetWindowsHookExW(WH_CBT, RenameButtons, nullptr, GetCurrentThreadId());
  const int answer = MessageBoxW(owner, text.c_str(), title.c_str(), type);
  if (g_caption_hook != nullptr) {
    UnhookWindowsHookEx(g_caption_hook);
    g_caption_hook = nullptr;
  }
  return answer;
}

}  // namespace

SystemGuiServices::SystemGuiServices()
    : title_(Wide(ui::kApplicationTitle)),
      ok_button_(Wide(ui::kMessageBoxButton)),
      yes_button_(Wide(ui::kYesButton)),
      no_button_(Wide(ui::kNoButton)) {}

void SystemGuiServices::ShowMessage(HWND owner, const std::wstring& text) {
  ShowCaptionedBox(owner, MessageBoxLines(text), title_, MB_OK,
                   {ok_button_.c_str(), nullptr});
}

bool SystemGuiServices::AskYesNo(HWND owner, const std::wstring& text) {
  // An OK and Cancel box captioned 예 and 아니요: MessageBoxW's own Yes and
  // No box has no Cancel, so Esc does nothing there and Windows takes away
  // its close box. Cancel answers no, however it is pressed.
  return ShowCaptionedBox(owner, MessageBoxLines(text), title_,
                          MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION,
                          {yes_button_.c_str(), no_button_.c_str()}) == IDOK;
}

void SystemGuiServices::ShowError(HWND owner, const wchar_t* text) noexcept {
  std::wstring shown;
  try {
    shown = MessageBoxLines(text);
  } catch (const std::bad_alloc&) {
    // Out of memory: the box breaks the lines where it likes.
    MessageBoxW(owner, text, title_.c_str(), MB_OK | MB_ICONSTOP);
    return;
  }
  MessageBoxW(owner, shown.c_str(), title_.c_str(), MB_OK | MB_ICONSTOP);
}

bool SystemGuiServices::ChooseFile(OPENFILENAMEW& dialog) {
  if (GetOpenFileNameW(&dialog)) return true;
  const DWORD error = CommDlgExtendedError();
  if (error == 0) return false;  // cancelled
  throw std::runtime_error(WithHexErrorCode(ui::kFileDialogFailedText, error));
}

bool SystemGuiServices::OpenUrl(HWND owner, const std::wstring& url) {
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(owner, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

}  // namespace orbent::win32
