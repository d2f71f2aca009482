#pragma once

#include "win_gui_services.h"

namespace orbent::win32 {

// The real boxes, GetOpenFileNameW and the shell's default browser.
class SystemGuiServices final : public WinGuiServices {
 public:
  void ShowMessage(HWND owner, const std::wstring& text) override;
  void ShowError(HWND owner, const std::wstring& text) override;
  bool ChooseFile(OPENFILENAMEW& dialog) override;
  bool OpenUrl(HWND owner, const std::wstring& url) override;
};

}  // namespace orbent::win32
