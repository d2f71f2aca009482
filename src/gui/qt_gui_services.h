#pragma once

#include <QMessageBox>
#include <memory>

#include "gui_services.h"

namespace orbent::gui {

// The box behind both ShowMessage and ShowError: captioned with the
// application title, showing `text` with `icon`, and one "OK" button that
// Enter and Esc both press. The caller runs it.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text,
                                            QMessageBox::Icon icon);

// The real services: Qt's message box, Qt's own file dialog and
// QDesktopServices. Used by the program; tests use a fake.
class QtGuiServices final : public GuiServices {
 public:
  void ShowMessage(QWidget* parent, const QString& text) override;
  void ShowError(QWidget* parent, const QString& text) override;
  std::optional<QString> ChooseFile(QFileDialog& dialog) override;
  bool OpenUrl(const QUrl& url) override;
};

}  // namespace orbent::gui
