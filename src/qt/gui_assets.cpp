#include "gui_assets.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitOrbentPatcherResources() { Q_INIT_RESOURCE(orbent_patcher); }

namespace orbent::gui {

void LoadGuiAssets() {
  static const bool loaded = (InitOrbentPatcherResources(), true);
  (void)loaded;
}

}  // namespace orbent::gui
