/*
 * Supplies the font and icon that main and TForm1 both set.
 */
#include "app_identity.h"

#include <QStringList>

#include "gui_assets.h"

namespace orbent::gui {

QFont WindowFont() {
  QFont font;
  // Qt tries the families in order.
  font.setFamilies({ToQString(ui::kWindowFontFamily), QStringLiteral("NanumGothic")});
  font.setPixelSize(ui::kWindowFontPixelSize);
  return font;
}

QIcon ProgramIcon() {
  // main asks for the icon before TForm1's constructor loads the assets.
  LoadGuiAssets();
  QIcon icon;
  for (int size : {16, 32, 48}) {
    icon.addFile(QStringLiteral(":/orbent/program-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace orbent::gui
