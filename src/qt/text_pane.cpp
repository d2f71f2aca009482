#include "text_pane.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace orbent::gui {

TextPane::TextPane(const QString& text, QWidget* parent) : QTextEdit(parent) {
  // Read-only keeps mouse selection only. Keyboard selection would bring a
  // caret, and a caret moved to the last line stops short of the scroll
  // bar's end by the document margin.
  setReadOnly(true);
  setFocusPolicy(Qt::StrongFocus);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  // A dropped ROM is meant for the window, not for the text.
  setAcceptDrops(false);
  setPlainText(text);
}

void TextPane::paintEvent(QPaintEvent* event) {
  QTextEdit::paintEvent(event);
  if (!hasFocus()) return;
  // Without a caret nothing else would tell a keyboard user that the keys
  // now scroll this pane: a line in the highlight colour inside its border.
  // It stays put while the text scrolls under it, as it is drawn on the
  // viewport's edge rather than into the document.
  QPainter painter(viewport());
  painter.setPen(QPen(palette().color(QPalette::Highlight), kFocusLineWidth));
  painter.setBrush(Qt::NoBrush);
  const int inset = kFocusLineWidth / 2;
  painter.drawRect(viewport()->rect().adjusted(inset, inset, -inset - 1, -inset - 1));
}

void TextPane::scrollContentsBy(int dx, int dy) {
  QTextEdit::scrollContentsBy(dx, dy);
  // Scrolling moves the painted pixels, the focus line with them; repaint it
  // where it belongs.
  if (hasFocus()) viewport()->update();
}

void TextPane::focusInEvent(QFocusEvent* event) {
  QTextEdit::focusInEvent(event);
  viewport()->update();
}

void TextPane::focusOutEvent(QFocusEvent* event) {
  QTextEdit::focusOutEvent(event);
  viewport()->update();
}

void TextPane::keyPressEvent(QKeyEvent* event) {
  // Without a caret QTextEdit scrolls for Home and End but ignores them with
  // Ctrl held.
  if (event->modifiers() == Qt::ControlModifier &&
      (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
    verticalScrollBar()->triggerAction(event->key() == Qt::Key_Home
                                           ? QAbstractSlider::SliderToMinimum
                                           : QAbstractSlider::SliderToMaximum);
    event->accept();
    return;
  }
  QTextEdit::keyPressEvent(event);
}

}  // namespace orbent::gui
