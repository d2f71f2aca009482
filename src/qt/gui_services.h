#pragma once

#include <QString>
#include <QUrl>
#include <optional>

class QFileDialog;
class QWidget;

namespace orbent::gui {

// Everything the window does that waits for the user or hands work to another
// program: the modal boxes, the file dialog and the web browser. The window
// reaches them only through this interface, so a test can answer in the
// user's place without a modal loop.
class GuiServices {
 public:
  virtual ~GuiServices() = default;

  // The message box: shows `text` and returns once the user has dismissed it.
  virtual void ShowMessage(QWidget* parent, const QString& text) = 0;

  // The question box: shows `text` with the buttons "예" and "아니요", and
  // returns once the user has answered; true for "예". "아니요" is the
  // default button and what Escape and the close box answer.
  virtual bool AskYesNo(QWidget* parent, const QString& text) = 0;

  // The error box: shows `text` exactly as given (see ErrorBoxText) and
  // returns once the user has dismissed it.
  virtual void ShowError(QWidget* parent, const QString& text) = 0;

  // Runs `dialog` modally. Returns the chosen file's address (which keeps a
  // name's bytes, see LocalPathOf), or nullopt when the user cancelled. The
  // dialog keeps whatever state the run left in it.
  virtual std::optional<QUrl> ChooseFile(QFileDialog& dialog) = 0;

  // Hands `url` to the desktop's web browser without waiting for it. Returns
  // false when no browser could be started.
  virtual bool OpenUrl(const QUrl& url) = 0;
};

}  // namespace orbent::gui
