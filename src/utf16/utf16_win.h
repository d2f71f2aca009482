#pragma once

// Windows only. The program's texts and paths are UTF-8; Windows' wide
// functions take UTF-16. Converting at that boundary, and only there, keeps
// Korean names right whatever code page the system runs with.

#include <optional>
#include <string>
#include <string_view>

namespace orbent {

// Nothing when `text` is not valid UTF-8.
std::optional<std::wstring> Utf8ToUtf16(std::string_view text);

// Nothing when `text` is not valid UTF-16 (a lone surrogate, which a Windows
// file name may hold).
std::optional<std::string> Utf16ToUtf8(std::wstring_view text);

}  // namespace orbent
