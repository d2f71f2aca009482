#pragma once

// The layout tables' rectangles and colours as Qt's.

#include <QColor>
#include <QRect>

#include "window_colors.h"
#include "window_layout.h"

namespace orbent::gui {

inline QRect ToQRect(const ui::Rect& r) {
  return QRect(r.left, r.top, r.width, r.height);
}

inline QColor ToQColor(const ui::Rgb& c) { return QColor(c.red, c.green, c.blue); }

}  // namespace orbent::gui
