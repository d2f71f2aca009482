/*
 * Stands in for the user: each call is recorded, then answered from values that the test set
 * beforehand. Messages also capture the progress bar's state at that moment, and file choices are
 * taken from a queue.
 */
#include "fake_win_services.h"

// After windows.h, which fake_win_services.h brings.
#include <commctrl.h>

#include <cwchar>

namespace {

// EnumChildWindows' callback: stops at the first progress bar, kept in the
// HWND that `found` points to.
BOOL CALLBACK FindProgressBar(HWND child, LPARAM found) {
  wchar_t name[64] = {};
  GetClassNameW(child, name, 64);
  if (std::wcscmp(name, PROGRESS_CLASSW) != 0) return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  // Ends the enumeration, which makes EnumChildWindows return FALSE too, so the caller checks the
  // handle instead.
  return FALSE;
}

}  // namespace

void FakeWinServices::ShowMessage(HWND owner, const std::wstring& text) {
  messages.push_back(text);
  HWND bar = nullptr;
  if (owner != nullptr) {
    EnumChildWindows(owner, FindProgressBar, reinterpret_cast<LPARAM>(&bar));
  }
  if (bar != nullptr) {
    // FALSE asks PBM_GETRANGE for the upper limit.
    bars_at_messages.emplace_back(SendMessageW(bar, PBM_GETPOS, 0, 0),
                                  SendMessageW(bar, PBM_GETRANGE, FALSE, 0));
  }
}

bool FakeWinServices::AskYesNo(HWND, const std::wstring& text) {
  questions.push_back(text);
  return answers_yes;
}

void FakeWinServices::ShowError(HWND, const wchar_t* text) noexcept {
  errors.push_back(text);
}

bool FakeWinServices::ChooseFile(OPENFILENAMEW& dialog) {
  std::wstring filter;
  // The filter ends at an empty string: "Text\0*.txt\0\0" is recorded as "Text|*.txt".
  for (const wchar_t* p = dialog.lpstrFilter; *p != L'\0'; p += std::wcslen(p) + 1) {
    if (!filter.empty()) filter += L'|';
    filter += p;
  }
  dialogs.push_back(
      {dialog.lpstrFile, dialog.lpstrTitle, filter, dialog.Flags, dialog.nMaxFile});
  if (file_answers.empty()) return false;
  const std::optional<std::wstring> answer = file_answers.front();
  file_answers.pop_front();
  if (!answer) return false;
  // nMaxFile counts the terminator, so 260 admits at most 259 characters.
  if (answer->size() >= dialog.nMaxFile) return false;
  std::wmemcpy(dialog.lpstrFile, answer->c_str(), answer->size() + 1);
  return true;
}

bool FakeWinServices::OpenUrl(HWND, const std::wstring& url) {
  opened_urls.push_back(url);
  return browser_starts;
}
