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

// The question asked of a ROM that is not the dump the translation was made
// from, after what was found, and its two buttons: "no" is the default and
// what Escape or closing the box answers.
inline constexpr std::string_view kPatchAnywayQuestion =
    "그래도 이 롬파일을 패치하시겠습니까?";
inline constexpr std::string_view kYesButton = "예";
inline constexpr std::string_view kNoButton = "아니요";

// The default actions a screen reader announces, where the toolkit has no
// words of its own: a button's, and the homepage link's.
inline constexpr std::string_view kPressActionName = "누르기";
inline constexpr std::string_view kOpenLinkActionName = "열기";

// Shown when no web browser can be started for the homepage.
inline constexpr std::string_view kBrowserFailedMessage = "익스플로러 실행 실패";

// Shown, instead of patching, when the chosen or dropped ROM's path holds a
// character no UTF-8 text can carry (a lone UTF-16 surrogate, which Windows
// names may hold): the path shows with U+FFFD in its place, and the file
// cannot be named to the engine exactly.
inline constexpr std::string_view kUnusableNameMessage =
    "선택하신 롬파일의 경로에 사용할 수 없는 문자(\uFFFD로 표시됨)가 들어 있어 패치할 수 "
    "없습니다. 파일이나 폴더의 이름을 바꾼 뒤 다시 선택해 주십시오.";

// The error box's texts for failures of the window itself (without the
// closing full stop, which ErrorBoxText adds). A system error code, where
// one helps, follows in parentheses after kErrorCodeLabel.
inline constexpr std::string_view kComFailedText =
    "COM을 초기화할 수 없어 창을 열 수 없습니다";
inline constexpr std::string_view kRichEditFailedText =
    "서식 있는 텍스트 컨트롤(Msftedit.dll)을 불러올 수 없어 창을 열 수 없습니다";
inline constexpr std::string_view kWindowClassFailedText =
    "창 클래스를 등록할 수 없어 창을 열 수 없습니다";
// Followed by ": " and the name of the control that could not be made.
inline constexpr std::string_view kWindowPartFailedText = "창을 만들 수 없습니다";
inline constexpr std::string_view kFontFailedText = "창의 글꼴을 만들 수 없습니다";
// Followed by ": " and the reason, or by the error code.
inline constexpr std::string_view kBackgroundFailedText =
    "배경 그림을 표시할 수 없습니다";
inline constexpr std::string_view kFileDialogFailedText = "파일 선택 창을 열 수 없습니다";
inline constexpr std::string_view kErrorCodeLabel = "오류 코드";

// The error box's texts for when even they cannot be made, ready as wide
// text: no memory is needed to show them. kOutOfMemoryBoxText is
// ErrorBoxText(std::bad_alloc()).
inline constexpr const wchar_t* kOutOfMemoryBoxText = L"메모리가 부족합니다.";
// For a failure that carries no message at all.
inline constexpr const wchar_t* kUnknownFailureBoxText =
    L"알 수 없는 오류가 발생했습니다.";

// The font of the window and every control on it, where it is installed;
// each window names its own stand-in for systems without it.
inline constexpr std::string_view kWindowFontFamily = "굴림";
inline constexpr int kWindowFontPixelSize = 12;

}  // namespace orbent::ui
