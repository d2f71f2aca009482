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

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text,
                                            QMessageBox::Icon icon) {
  auto box = std::make_unique<QMessageBox>(icon, kApplicationTitle, text, QMessageBox::Ok,
                                           parent);
  if (icon == QMessageBox::NoIcon) {
    // The message box's button reads the same in any language and theme.
    box->button(QMessageBox::Ok)->setText(ToQString(ui::kMessageBoxButton));
  }
  box->setDefaultButton(QMessageBox::Ok);
  box->setEscapeButton(QMessageBox::Ok);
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

void QtGuiServices::ShowMessage(QWidget* parent, const QString& text) {
  MakeMessageBox(parent, text, QMessageBox::NoIcon)->exec();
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
