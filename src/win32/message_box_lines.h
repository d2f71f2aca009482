#pragma once

#include <string>
#include <string_view>

namespace orbent::win32 {

// `text` with its lines broken for MessageBoxW (ui::BreakMessageLines), so
// that the box wraps none of them itself: Windows' box, and Wine's more so,
// wraps a long line inside a word or a file name. A line is kept within 40
// average characters of the system's message font, which the box lays out
// unwrapped (Wine's box has room for 44; Windows' for more). Returns the
// text as it is when the font cannot be had. Throws std::bad_alloc.
std::wstring MessageBoxLines(std::wstring_view text);

}  // namespace orbent::win32
