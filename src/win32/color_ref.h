#pragma once

#include <windows.h>

#include "window_colors.h"

namespace orbent::win32 {

// One of the shared window colours as GDI takes it.
constexpr COLORREF ColorRefOf(const ui::Rgb& c) { return RGB(c.red, c.green, c.blue); }

}  // namespace orbent::win32
