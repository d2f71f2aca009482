#pragma once

#include <windows.h>
// Needs windows.h first.
#include <commdlg.h>

#include <string>

namespace orbent::win32 {

// Everything the window does that waits for the user or hands work to another
// program: the modal boxes, the file dialog and the web browser. The window
// reaches them only through this interface, so a test can answer in the
// user's place without a modal loop.
class WinGuiServices {
 public:
  virtual ~WinGuiServices() = default;

  // The message box: captioned with the application title, `text`, one OK
  // button that Enter and Esc press, no icon. Returns once dismissed. A long
  // line shows broken between words, or in a path after a separator, never
  // inside a word (see MessageBoxLines).
  virtual void ShowMessage(HWND owner, const std::wstring& text) = 0;

  // The question box: captioned with the application title, `text` with the
  // question icon, and the buttons "예" and "아니요"; "아니요" is the default
  // and what Esc and the close box answer. Returns once answered: true for
  // "예". Its lines are broken as the message box's are.
  virtual bool AskYesNo(HWND owner, const std::wstring& text) = 0;

  // The error box: like the message box with the stop icon and the system's
  // own OK button; shows `text` as given (see ShowErrorBox), its long lines
  // broken as the message box's are. Never throws, and shows the text
  // unbroken when there is no memory for more: it is what a failed handler
  // ends in, out of memory included.
  virtual void ShowError(HWND owner, const wchar_t* text) noexcept = 0;

  // Runs the open-file dialog `dialog` describes. True when the user chose a
  // file, whose path is then in dialog.lpstrFile; false when they cancelled.
  // Throws std::runtime_error when the dialog itself fails.
  virtual bool ChooseFile(OPENFILENAMEW& dialog) = 0;

  // Hands `url` to the user's default web browser without waiting for it.
  // Returns false when no browser could be started.
  virtual bool OpenUrl(HWND owner, const std::wstring& url) = 0;
};

}  // namespace orbent::win32
