#pragma once

#include <windows.h>

#include "win_handles.h"

namespace orbent::win32 {

// The background picture for a window `width` x `height` pixels large: the
// JPEG resource drawn for that scale or the next larger one
// (ui::BackgroundPictureFor), decoded with the Windows Imaging Component and
// scaled to the size where it was made for another. COM must be initialised
// on the thread. Throws orbent::ResourceError when the resource is missing,
// std::runtime_error when it cannot be decoded or memory runs out.
UniqueBitmap LoadBackgroundPicture(int width, int height);

}  // namespace orbent::win32
