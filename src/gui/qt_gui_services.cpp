/*
 * Carries out the window's requests for message boxes, file choice and the browser through Qt.
 * Both message calls block in exec() until the box closes, and the box is destroyed as the
 * statement ends.
 */
#include "qt_gui_services.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QPushButton>
#include <QUrl>

#include "app_identity.h"

namespace orbent::gui {

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text,
                                            QMessageBox::Icon icon) {
  auto box = std::make_unique<QMessageBox>(icon, kApplicationTitle, text, QMessageBox::Ok,
                                           parent);
  // Some platform themes caption the standard button "&OK" or translate it.
  box->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
  box->setDefaultButton(QMessageBox::Ok);
  box->setEscapeButton(QMessageBox::Ok);
  // Qt's default would guess the format, and a message that looks like HTML would lose its tags.
  box->setTextFormat(Qt::PlainText);
  return box;
}

void QtGuiServices::ShowMessage(QWidget* parent, const QString& text) {
  MakeMessageBox(parent, text, QMessageBox::NoIcon)->exec();
}

void QtGuiServices::ShowError(QWidget* parent, const QString& text) {
  MakeMessageBox(parent, text, QMessageBox::Critical)->exec();
}

// A cancelled dialog and an accepted one without a selection both give nullopt; of several files,
// only the first is returned.
std::optional<QString> QtGuiServices::ChooseFile(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return files.front();
}

bool QtGuiServices::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace orbent::gui
