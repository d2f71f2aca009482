#pragma once

#include <windows.h>

namespace orbent::win32 {

// The background picture, carried in the executable as the JPEG resource
// "BACKGROUND", decoded with the Windows Imaging Component and scaled to
// `width` x `height` pixels. The caller owns the bitmap. COM must be
// initialised on the thread. Throws std::runtime_error naming the resource
// when it is missing or cannot be decoded.
HBITMAP LoadBackgroundPicture(int width, int height);

}  // namespace orbent::win32
