#pragma once

#include <span>
#include <string_view>

namespace orbent::ui {

// The window's controls as tables, in client pixels at 96 pixels per inch.
// Every window of the program builds its controls from these, so the names,
// places, captions and tab orders exist once.

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The window itself and the ROM chooser, which have no place in the tables.
inline constexpr std::string_view kWindowName = "Form1";
inline constexpr std::string_view kOpenDialogName = "OpenDialog1";

inline constexpr int kClientWidth = 640;
inline constexpr int kClientHeight = 384;

enum class ControlKind {
  kPicture,      // the background picture
  kShape,        // a thin rectangle frame
  kNotebook,     // pages stacked in one place, no tabs
  kGroupBox,     // fills its page
  kButton,       // a push button; never a default or cancel button
  kTextPane,     // read-only, wrapped text with a vertical scroll bar
  kLabel,        // one line of static text
  kEdit,         // a read-only one-line edit
  kProgressBar,  // not a tab stop
};

inline constexpr int kNoTabStop = -1;

struct ControlEntry {
  std::string_view name;  // the control's name, also its object name
  ControlKind kind;
  Rect bounds;                 // relative to the window or to its group box
  std::string_view text;       // caption, or a pane's whole text
  bool enabled = true;         // at start
  int tab_order = kNoTabStop;  // within its page
};

struct PageEntry {
  std::string_view caption;  // the name the page is shown by
  ControlEntry group_box;    // fills the page; its caption is the page's title
  std::span<const ControlEntry> controls;  // inside the group box
};

// The controls placed on the window itself, bottom to top: Image1, Shape1,
// Notebook1.
std::span<const ControlEntry> WindowControls();

// The notebook's pages in the order the user walks through them.
std::span<const PageEntry> Pages();

// Label2, the line that marks a build carrying the generated stand-in patch
// instead of the real translation. Only such a build shows it.
const ControlEntry& StandInNotice();

// The control named `name`, on the window, a page or a group box. Throws
// std::out_of_range when there is none, which is a mistake in the caller.
const ControlEntry& FindControl(std::string_view name);

}  // namespace orbent::ui
