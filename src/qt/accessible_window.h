#pragma once

namespace orbent::gui {

// Installs, once per process, the accessible interfaces Qt has none of for
// the window: the window as a frame (a plain widget is a filler to a screen
// reader) and the homepage corner (HomepageLink) as a link with an action
// and its shortcut. Every other control is Qt's own, named from the tables
// by the window.
void InstallAccessibleInterfaces();

}  // namespace orbent::gui
