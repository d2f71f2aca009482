#include "qt_gui_services.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QUrl>
#include <algorithm>

#include "app_identity.h"
#include "message_lines.h"
#include "qt_text.h"
#include "window_texts.h"

namespace orbent::gui {

int TitleBarWidthFor(const QString& caption, const QFont& font) {
  QFont title_font = font;
  title_font.setBold(true);
  title_font.setPixelSize(std::max(16, font.pixelSize() * 3 / 2));
  constexpr int kIconAndButtons = 4 * 32 + 16;
  return QFontMetrics(title_font).horizontalAdvance(caption) + kIconAndButtons;
}

namespace {

// QMessageBox wraps its text, where it likes, once the box would be wider
// than half the screen or 500 pixels; beside the text go the icon, the
// spacing and the margins.
constexpr int kBoxSoftLimit = 500;
constexpr int kBesideText = 100;

}  // namespace

int MessageLineWidth(const QWidget* parent) {
  const QScreen* screen = parent != nullptr ? parent->screen() : nullptr;
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  const int half_screen =
      screen != nullptr ? screen->availableGeometry().width() / 2 : kBoxSoftLimit;
  return std::min(half_screen, kBoxSoftLimit) - kBesideText;
}

QString BreakMessageText(const QString& text, const QFont& font, int max_width) {
  const QFontMetrics metrics(font);
  const std::u16string broken = ui::BreakMessageLines(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size())),
      max_width,
      [&metrics](std::u16string_view run) {
        return metrics.horizontalAdvance(
            QString::fromUtf16(run.data(), static_cast<qsizetype>(run.size())));
      },
      std::u16string_view(u"\n"));
  return QString::fromStdU16String(broken);
}

namespace {

// A box captioned with the application title, showing `text` with `icon`
// and the `buttons` given; however short the text, the box is wide enough
// for the title bar to show its whole caption, and a long line is broken
// between words, never by Qt inside one. The caller names the buttons and
// picks the default.
std::unique_ptr<QMessageBox> MakeBox(QWidget* parent, const QString& text,
                                     QMessageBox::Icon icon,
                                     QMessageBox::StandardButtons buttons) {
  auto box =
      std::make_unique<QMessageBox>(icon, kApplicationTitle, text, buttons, parent);
  box->setTextFormat(Qt::PlainText);
  if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    box->setText(BreakMessageText(text, label->font(), MessageLineWidth(parent)));
  }
  // QMessageBox sizes itself to its text and buttons only, so a short text
  // made a box whose title bar cut the caption. A spacer across the bottom
  // row holds it open; the box still grows for a long text.
  if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
    grid->addItem(new QSpacerItem(TitleBarWidthFor(kApplicationTitle, box->font()), 0,
                                  QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  return box;
}

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text,
                                            QMessageBox::Icon icon) {
  auto box = MakeBox(parent, text, icon, QMessageBox::Ok);
  if (icon == QMessageBox::NoIcon) {
    // The message box's button reads the same in any language and theme.
    box->button(QMessageBox::Ok)->setText(ToQString(ui::kMessageBoxButton));
  }
  box->setDefaultButton(QMessageBox::Ok);
  box->setEscapeButton(QMessageBox::Ok);
  return box;
}

std::unique_ptr<QMessageBox> MakeQuestionBox(QWidget* parent, const QString& text) {
  auto box =
      MakeBox(parent, text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
  // The program's own words, whatever Qt's catalogue would say.
  box->button(QMessageBox::Yes)->setText(ToQString(ui::kYesButton));
  box->button(QMessageBox::No)->setText(ToQString(ui::kNoButton));
  // Enter, Escape and the close box all leave things as they are: nothing
  // is patched that the user did not choose.
  box->setDefaultButton(QMessageBox::No);
  box->setEscapeButton(QMessageBox::No);
  return box;
}

void QtGuiServices::ShowMessage(QWidget* parent, const QString& text) {
  MakeMessageBox(parent, text, QMessageBox::NoIcon)->exec();
}

bool QtGuiServices::AskYesNo(QWidget* parent, const QString& text) {
  const auto box = MakeQuestionBox(parent, text);
  box->exec();
  return box->clickedButton() == box->button(QMessageBox::Yes);
}

void QtGuiServices::ShowError(QWidget* parent, const QString& text) {
  MakeMessageBox(parent, text, QMessageBox::Critical)->exec();
}

std::optional<QUrl> QtGuiServices::ChooseFile(QFileDialog& dialog) {
  const int result = dialog.exec();
  // A name typed into the dialog and confirmed with Enter leaves its
  // completion list open after the dialog has closed: it would lie over the
  // window, swallow the next click and hold the keyboard focus. Close it and
  // give the focus back to the window.
  for (QCompleter* completer : dialog.findChildren<QCompleter*>()) {
    if (completer->popup() != nullptr) completer->popup()->hide();
  }
  if (QWidget* window =
          dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr) {
    window->activateWindow();
  }
  if (result != QDialog::Accepted) return std::nullopt;
  const QList<QUrl> files = dialog.selectedUrls();
  if (files.isEmpty()) return std::nullopt;
  return files.front();
}

bool QtGuiServices::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace orbent::gui
