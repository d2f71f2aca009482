#pragma once

class QCoreApplication;

namespace orbent::gui {

// Makes Qt's own texts Korean, like the rest of the program: the file
// dialog's labels and buttons, the standard buttons and the text fields'
// context menus. Loads Qt's Korean catalogue from the system (Debian's
// qt6-translations-l10n) into `app`. Returns false, leaving Qt's English,
// when the system has no such catalogue; the program works either way.
bool InstallQtKoreanTranslations(QCoreApplication& app);

}  // namespace orbent::gui
