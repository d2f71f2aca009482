#pragma once

#include <windows.h>

#include "win_handles.h"

namespace orbent::win32 {

// The background picture, carried in the executable as the JPEG resource
// "BACKGROUND", decoded with the Windows Imaging Component and scaled to
// `width` x `height` pixels. COM must be initialised on the thread. Throws
// orbent::ResourceError when the resource is missing, std::runtime_error when
// it cannot be decoded or memory runs out.
UniqueBitmap LoadBackgroundPicture(int width, int height);

}  // namespace orbent::win32
