#pragma once

#include <string>

#include "win_gui_services.h"

namespace orbent::win32 {

// The real boxes, GetOpenFileNameW and the shell's default browser.
class SystemGuiServices final : public WinGuiServices {
 public:
  SystemGuiServices();

  void ShowMessage(HWND owner, const std::wstring& text) override;
  bool AskYesNo(HWND owner, const std::wstring& text) override;
  void ShowError(HWND owner, const wchar_t* text) noexcept override;
  bool ChooseFile(OPENFILENAMEW& dialog) override;
  bool OpenUrl(HWND owner, const std::wstring& url) override;

 private:
  // Made once, so that showing a box needs no memory.
  std::wstring title_;
  std::wstring ok_button_;
  std::wstring yes_button_;
  std::wstring no_button_;
};

}  // namespace orbent::win32
