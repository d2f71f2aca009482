#pragma once

#include <string_view>

namespace orbent::ui {

// The texts a window of the program shows besides its controls' captions and
// panes (UTF-8).

// The application title: the window's caption and that of every message and
// error box.
inline constexpr std::string_view kApplicationTitle = "Orbent Patcher";

// The ROM chooser: its title, and its one filter as the text shown and the
// file pattern.
inline constexpr std::string_view kOpenDialogTitle = "GBA 롬파일 열기";
inline constexpr std::string_view kRomFilterText = "GBA 롬파일 (*.gba)";
inline constexpr std::string_view kRomFilterPattern = "*.gba";

// The message box's one button. (The error box keeps the system's own.)
inline constexpr std::string_view kMessageBoxButton = "OK";

// Shown when no web browser can be started for the homepage.
inline constexpr std::string_view kBrowserFailedMessage = "익스플로러 실행 실패";

// The font of the window and every control on it, where it is installed;
// each window names its own stand-in for systems without it.
inline constexpr std::string_view kWindowFontFamily = "굴림";
inline constexpr int kWindowFontPixelSize = 12;

}  // namespace orbent::ui
