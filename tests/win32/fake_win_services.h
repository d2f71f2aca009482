#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "win_gui_services.h"

// Answers in the user's place and records what the window asked for.
class FakeWinServices final : public orbent::win32::WinGuiServices {
 public:
  // Answers for the file dialog, used in order; with none left the user
  // cancels.
  std::deque<std::optional<std::wstring>> file_answers;
  // Whether a browser can be started.
  bool browser_starts = true;

  // The question box's answer: yes unless a test says no, so that a test of
  // something else patches its ROM whatever dump the build records.
  bool answers_yes = true;

  std::vector<std::wstring> messages;  // texts shown in the message box
  // The window's progress bar, its position and its maximum, when each
  // message showed.
  std::vector<std::pair<LRESULT, LRESULT>> bars_at_messages;
  std::vector<std::wstring> questions;  // texts shown in the question box
  std::vector<std::wstring> errors;     // texts shown in the error box
  std::vector<std::wstring> opened_urls;
  // What the dialog held when it opened, at each run.
  struct DialogRun {
    std::wstring filled_in;  // the path in its file-name field
    std::wstring title;
    std::wstring filter;  // with its zero separators as '|'
    DWORD flags;
    DWORD buffer_chars;
  };
  std::vector<DialogRun> dialogs;

  void ShowMessage(HWND owner, const std::wstring& text) override;
  bool AskYesNo(HWND owner, const std::wstring& text) override;
  void ShowError(HWND owner, const wchar_t* text) noexcept override;
  bool ChooseFile(OPENFILENAMEW& dialog) override;
  bool OpenUrl(HWND owner, const std::wstring& url) override;
};
