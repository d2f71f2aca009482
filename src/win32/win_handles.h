#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace orbent::win32 {

// Owners of what the window makes from Windows, so that each object goes back
// exactly once on every way out, an exception's included.

struct GdiObjectDeleter {
  void operator()(HGDIOBJ object) const noexcept { DeleteObject(object); }
};
using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;
using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;

// A top-level window whose user data points at the object that owns it.
// Destroying it destroys its children too. The user data is cleared first:
// the messages of its destruction must not reach an owner that is going away.
struct WindowDestroyer {
  void operator()(HWND window) const noexcept {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
  }
};
using UniqueWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;

}  // namespace orbent::win32
