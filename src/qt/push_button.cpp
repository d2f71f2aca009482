#include "push_button.h"

#include <QKeyEvent>

namespace orbent::gui {

PushButton::PushButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {
  // Outside a dialog Qt gives Enter only to auto-default buttons, and those
  // take the default button's look and role when focused; this button
  // handles Enter itself instead.
  setAutoDefault(false);
  setDefault(false);
}

void PushButton::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  if (enter && mods == Qt::NoModifier && !event->isAutoRepeat()) {
    event->accept();
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

}  // namespace orbent::gui
