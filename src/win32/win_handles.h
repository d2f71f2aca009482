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

// A memory DC compatible with `compatible_with` (nullptr: the screen), with
// `bitmap` selected into it for as long as it lives. Its end puts the DC's
// own bitmap back and deletes the DC, on every way out; the bitmap stays its
// owner's, who may delete it once this is gone (GDI refuses to delete a
// bitmap still selected into a DC).
class BitmapDc {
 public:
  BitmapDc(HDC compatible_with, HBITMAP bitmap) noexcept
      : dc_(CreateCompatibleDC(compatible_with)),
        replaced_(dc_ != nullptr ? SelectObject(dc_, bitmap) : nullptr) {}
  ~BitmapDc() {
    if (dc_ == nullptr) return;
    if (replaced_ != nullptr) SelectObject(dc_, replaced_);
    DeleteDC(dc_);
  }
  BitmapDc(const BitmapDc&) = delete;
  BitmapDc& operator=(const BitmapDc&) = delete;

  // The DC holding the bitmap; nullptr when either step failed (GDI out of
  // resources), and nothing can be drawn from it.
  HDC get() const { return replaced_ != nullptr ? dc_ : nullptr; }

 private:
  HDC dc_;
  HGDIOBJ replaced_;  // the DC's own bitmap, while `bitmap` is selected
};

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
