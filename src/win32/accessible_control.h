#pragma once

#include <windows.h>
// Needs windows.h first.
#include <oleacc.h>

#include <string>

namespace orbent::win32 {

// What a screen reader is told about one control (MSAA): its name, its role
// (ROLE_SYSTEM_*), and what its default action does.
struct AccessibleDescription {
  std::wstring name;
  LONG role = ROLE_SYSTEM_CLIENT;
  enum class Action {
    kNone,
    kClick,  // a button: clicked, as a press of the mouse clicks it
    kPost,   // `message` posted to `target`
  } action = Action::kNone;
  std::wstring action_name;  // the default action, as announced
  std::wstring shortcut;     // a key that does the same, as announced ("F1")
  HWND target = nullptr;
  UINT message = 0;
  // The object is shown even while its window is hidden: the homepage
  // corner, whose frame shows only under the pointer.
  bool always_shown = false;
  bool read_only = false;
};

// Makes `control` answer a screen reader as `description` says, on Windows
// and on Wine alike: the control's own accessible object (the system's, or
// the one a rich edit has), with the name, role, state and default action
// replaced; its window object takes the name (and, for an always-shown
// control, the rest too). The description is copied; it goes with the
// window. Returns false when the control could not be subclassed.
bool MakeAccessible(HWND control, const AccessibleDescription& description);

}  // namespace orbent::win32
