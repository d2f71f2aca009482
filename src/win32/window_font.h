#pragma once

#include <windows.h>

#include "win_handles.h"

namespace orbent::win32 {

// The font of the window and every control on it: 굴림 at 12 pixels (at 96
// DPI, scaled to `dpi`) with the Hangul character set where 굴림 is
// installed; else the system's Korean UI font (맑은 고딕); else the system's
// message font, whose font links carry Hangul. Throws std::runtime_error
// when Windows makes no font.
UniqueFont CreateWindowFont(int dpi);

}  // namespace orbent::win32
