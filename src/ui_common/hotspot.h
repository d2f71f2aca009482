#pragma once

#include "window_layout.h"

namespace orbent::ui {

// Whether the frame of the homepage hotspot `frame` shows with the pointer at
// (x, y) of the client area: strictly inside on all four sides, so the
// frame's own first column and first row do not count.
constexpr bool HotspotShows(const Rect& frame, int x, int y) {
  return frame.left < x && x < frame.left + frame.width && frame.top < y &&
         y < frame.top + frame.height;
}

}  // namespace orbent::ui
