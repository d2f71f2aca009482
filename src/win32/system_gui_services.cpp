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

// MessageBoxW captions its button in the system's language; the program's
// message box says kMessageBoxButton everywhere. A hook on the box's
// activation renames it before it is first drawn.
thread_local HHOOK g_ok_hook = nullptr;
thread_local const wchar_t* g_ok_text = nullptr;

LRESULT CALLBACK RenameOkButton(int code, WPARAM wparam, LPARAM lparam) noexcept {
  if (code == HCBT_ACTIVATE) {
    SetDlgItemTextW(reinterpret_cast<HWND>(wparam), IDOK, g_ok_text);
    UnhookWindowsHookEx(g_ok_hook);
    g_ok_hook = nullptr;
    return 0;
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

SystemGuiServices::SystemGuiServices()
    : title_(Wide(ui::kApplicationTitle)), ok_button_(Wide(ui::kMessageBoxButton)) {}

void SystemGuiServices::ShowMessage(HWND owner, const std::wstring& text) {
  const std::wstring shown = MessageBoxLines(text);
  g_ok_text = ok_button_.c_str();
  g_ok_hook = SetWindowsHookExW(WH_CBT, RenameOkButton, nullptr, GetCurrentThreadId());
  MessageBoxW(owner, shown.c_str(), title_.c_str(), MB_OK);
  if (g_ok_hook != nullptr) {
    UnhookWindowsHookEx(g_ok_hook);
    g_ok_hook = nullptr;
  }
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
