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

// The panel behind the pages' controls, the read-only ROM path's field
// among them.
inline constexpr Rgb kPanelColor{0xff, 0xff, 0xff};

// The line that marks a build carrying the stand-in patch: dark text on
// yellow, so it cannot pass for part of the translation's own window.
inline constexpr Rgb kStandInNoticeColor{0xff, 0xe0, 0x82};
inline constexpr Rgb kStandInNoticeTextColor{0x00, 0x00, 0x00};

// The homepage hotspot's frame over the background picture.
inline constexpr Rgb kHotspotFrameColor{0x00, 0x00, 0x00};

}  // namespace orbent::ui
