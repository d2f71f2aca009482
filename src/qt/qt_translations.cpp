#include "qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace orbent::gui {

bool InstallQtKoreanTranslations(QCoreApplication& app) {
  // Korean whatever the user's locale: every other text of the program is.
  const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
  QLocale::setDefault(korean);
  // "qt" is the catalogue that pulls in qtbase's and the other modules'.
  auto* translator = new QTranslator(&app);
  if (!translator->load(korean, QStringLiteral("qt"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace orbent::gui
