#include "window_errors.h"

#include <cstdio>
#include <optional>

#include "error_box_text.h"
#include "wide_text.h"
#include "win_gui_services.h"
#include "window_texts.h"

namespace orbent::win32 {

namespace {

std::string WithCode(std::string_view text, const char* format, unsigned long code) {
  char number[32];
  std::snprintf(number, sizeof number, format, code);
  return std::string(text) + " (" + std::string(ui::kErrorCodeLabel) + " " + number + ")";
}

// The box's text, made by `make` (which may throw), or the fixed one for
// running out of memory.
template <typename Make>
void ShowMade(WinGuiServices& services, HWND owner, Make make) noexcept {
  std::optional<std::wstring> text;
  try {
    text = WideForDisplay(make());
  } catch (const std::exception&) {
    // Only memory can fail in making a text from a message: text stays empty
    // and the box says that.
  }
  services.ShowError(owner, text ? text->c_str() : ui::kOutOfMemoryBoxText);
}

}  // namespace

std::string WithErrorCode(std::string_view text, DWORD code) {
  return WithCode(text, "%lu", code);
}

std::string WithHexErrorCode(std::string_view text, unsigned long code) {
  return WithCode(text, "0x%08lX", code);
}

void ShowErrorBox(WinGuiServices& services, HWND owner,
                  const std::exception& error) noexcept {
  ShowMade(services, owner, [&error] { return ui::ErrorBoxText(error); });
}

void ShowErrorBox(WinGuiServices& services, HWND owner,
                  std::string_view message) noexcept {
  ShowMade(services, owner, [message] { return ui::ErrorBoxText(message); });
}

void ShowUnknownErrorBox(WinGuiServices& services, HWND owner) noexcept {
  services.ShowError(owner, ui::kUnknownFailureBoxText);
}

}  // namespace orbent::win32
