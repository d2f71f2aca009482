#pragma once

#include <QMessageBox>
#include <memory>

#include "gui_services.h"

class QFont;

namespace orbent::gui {

// The box behind both ShowMessage and ShowError: captioned with the
// application title, showing `text` with `icon`, and one button that Enter
// and Esc both press: "OK" on the message box, the system's own OK (Qt's,
// translated) on the error box. However short the text, the box is wide
// enough for the title bar to show its whole caption; a long line is broken
// between words, or in a path after a separator (BreakMessageText), never
// inside a word. The caller runs it.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text,
                                            QMessageBox::Icon icon);

// The box behind AskYesNo, laid out as the message box is: the question
// icon, and the buttons kYesButton (QMessageBox::Yes) and kNoButton
// (QMessageBox::No), the latter the default and the escape button, which
// the close box presses too. The caller runs it; its clickedButton() is the
// answer.
std::unique_ptr<QMessageBox> MakeQuestionBox(QWidget* parent, const QString& text);

// `text` with its lines broken to be no wider than `max_width` in `font`:
// ui::BreakMessageLines measured by Qt.
QString BreakMessageText(const QString& text, const QFont& font, int max_width);

// The widest line a message box over `parent` (or on the primary screen)
// shows as it is, unwrapped.
int MessageLineWidth(const QWidget* parent);

// The width a box needs for its title bar to show `caption` whole: the
// caption in a title font (bold, larger than `font`), the window icon and
// three title-bar buttons. Window managers draw the title bar themselves, so
// this leaves them room rather than measuring theirs.
int TitleBarWidthFor(const QString& caption, const QFont& font);

// The real services: Qt's message box, Qt's own file dialog and
// QDesktopServices. Used by the program; tests use a fake.
class QtGuiServices final : public GuiServices {
 public:
  void ShowMessage(QWidget* parent, const QString& text) override;
  bool AskYesNo(QWidget* parent, const QString& text) override;
  void ShowError(QWidget* parent, const QString& text) override;
  std::optional<QUrl> ChooseFile(QFileDialog& dialog) override;
  bool OpenUrl(const QUrl& url) override;
};

}  // namespace orbent::gui
