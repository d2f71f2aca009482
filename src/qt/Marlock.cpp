// Orbent Patcher's main module: starts the application, creates the window
// and runs the event loop until the window closes.

#include <QApplication>

#include "Unit1.h"
#include "app_identity.h"
#include "orbent/process_setup.h"
#include "qt_gui_services.h"
#include "qt_translations.h"

int main(int argc, char* argv[]) {
  // First of all: Qt starts threads and opens files of its own.
  orbent::PrepareProcess();
  QApplication app(argc, argv);
  QApplication::setApplicationName(orbent::gui::kApplicationTitle);
  // Without the system's catalogue the dialogs stay in Qt's English.
  orbent::gui::InstallQtKoreanTranslations(app);
  QGuiApplication::setDesktopFileName(QStringLiteral("orbent-patcher"));
  QApplication::setWindowIcon(orbent::gui::ProgramIcon());
  // Message boxes and the file dialog are windows of their own and do not
  // inherit the main window's font.
  QApplication::setFont(orbent::gui::WindowFont());

  orbent::gui::QtGuiServices services;
  orbent::gui::TForm1 form1(services);
#ifdef ORBENT_SCREENSHOT_BUILD
  // The build for tools/take_screenshots.sh opens at the page it is told, to
  // photograph the later pages. The program users get has no way past the
  // terms but reading them.
  const QString page = qEnvironmentVariable("ORBENT_PATCHER_SCREENSHOT_PAGE");
  if (!page.isEmpty()) form1.ShowPage(page);
#endif
  // Open With hands the ROM over (Exec=orbent-patcher %f); QApplication has
  // taken its own options out of argv.
  if (argc > 1) form1.TakeRomGivenAtStart(argv[1]);
  form1.show();
  // The keyboard is the terms pane's from the start, even where no window
  // manager hands a new window the focus.
  form1.activateWindow();
  return QApplication::exec();
}
