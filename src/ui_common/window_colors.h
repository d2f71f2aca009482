#pragma once

namespace orbent::ui {

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
};

// The progress bar's track and its fill, the same in every window. The
// track is grey, not the white of the panel it lies on: empty, the bar
// must not pass for a text field like the ROM path's beside it.
inline constexpr Rgb kProgressTrackColor{0xdd, 0xdd, 0xdd};
inline constexpr Rgb kProgressFillColor{0x2f, 0x6f, 0xc4};

}  // namespace orbent::ui
