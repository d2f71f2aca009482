#pragma once

#include <windows.h>

#include <exception>
#include <string>
#include <string_view>

namespace orbent::win32 {

class WinGuiServices;

// `text` from the tables in ui_common followed by the system's error code:
// "… (오류 코드 1400)" for a GetLastError code, "… (오류 코드 0x88982F50)" in
// hexadecimal for an HRESULT or a common dialog's code.
std::string WithErrorCode(std::string_view text, DWORD code);
std::string WithHexErrorCode(std::string_view text, unsigned long code);

// Shows the error box for `error` (its text by ui::ErrorBoxText), or for the
// UTF-8 `message`, or for a failure that carries no message. Never throws:
// they are the last step of a failed handler, where nothing may leave the
// window procedure. When memory runs out even for the text, the box says so
// with a text that needs none.
void ShowErrorBox(WinGuiServices& services, HWND owner,
                  const std::exception& error) noexcept;
void ShowErrorBox(WinGuiServices& services, HWND owner,
                  std::string_view message) noexcept;
void ShowUnknownErrorBox(WinGuiServices& services, HWND owner) noexcept;

}  // namespace orbent::win32
