#pragma once

#include <QPushButton>

class QKeyEvent;

namespace orbent::gui {

// The window's button: Space or Enter pressed while it has the keyboard focus
// presses it, as everywhere on the desktop, yet it is never a default button,
// so Enter with the focus elsewhere presses nothing.
class PushButton : public QPushButton {
  Q_OBJECT

 public:
  PushButton(const QString& caption, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace orbent::gui
