#pragma once

#include <QFrame>

namespace orbent::gui {

// Shape1, the homepage corner: a thin frame over the credit line in the
// picture's bottom-right corner, shown while the pointer is over it. To a
// screen reader it is a link named for the homepage, there whether the frame
// shows or not, as the corner is; its action asks for the homepage as a
// press does.
class HomepageLink : public QFrame {
  Q_OBJECT

 public:
  explicit HomepageLink(QWidget* parent) : QFrame(parent) {}

  // What the link's accessible action does: emits Activated.
  void Activate() { emit Activated(); }

 signals:
  void Activated();
};

}  // namespace orbent::gui
