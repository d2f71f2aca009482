#include "text_pane.h"

#include <QKeyEvent>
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
  setPlainText(text);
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
