#pragma once

namespace orbent::gui {

// Registers the pictures built into the program (resource prefix
// ":/orbent/"). The window lives in a static library, whose resource
// registration the linker would otherwise drop. Safe to call repeatedly.
void LoadGuiAssets();

}  // namespace orbent::gui
