#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orbent {

// The program's texts are UTF-8; Windows' wide calls take UTF-16.

// One of the program's own texts (the tables, the engine's messages). Text
// that is not UTF-8 there is a mistake in the build: std::logic_error.
std::wstring Wide(std::string_view utf8);

// A text to show whatever it holds, such as an error's message: each byte
// that is not part of valid UTF-8 shows as U+FFFD. Never throws; nothing when
// memory runs out (or for a text of 2 GiB and more).
std::optional<std::wstring> WideForDisplay(std::string_view utf8) noexcept;

// A text for a Windows control or message box, whose lines break at CR LF:
// the program's texts break them at "\n". Like Wide for what is not UTF-8.
std::wstring WideWithWindowsLineBreaks(std::string_view utf8);

// A name Windows handed over (a chosen or dropped file), to show: each lone
// surrogate, which Windows names may hold and UTF-8 cannot, becomes U+FFFD.
// The engine needs the name exactly; Utf16ToUtf8 says whether it can
// have it.
std::string Utf8ForDisplay(std::wstring_view utf16);

}  // namespace orbent
