// Cases the window tests of every toolkit read, and the toolkit-free tests
// too, so a rule of the window is written down once: where the homepage
// frame shows, and which ROMs the patch page turns away.

#pragma once

namespace orbent::testing {

// A pointer position on the 640 x 384 client area at 100% scale, and whether
// the homepage frame (480, 352, 160 x 32) shows there: strictly inside only.
// Every point is inside the window, so each toolkit can deliver it.
struct HotspotMove {
  const char* name;
  int x;
  int y;
  bool shown;
};

inline constexpr HotspotMove kHotspotMoves[] = {
    {"left of the frame", 479, 368, false},  {"left edge", 480, 368, false},
    {"first column inside", 481, 368, true}, {"last column inside", 639, 368, true},
    {"above the frame", 560, 351, false},    {"top edge", 560, 352, false},
    {"first row inside", 560, 353, true},    {"last row inside", 560, 383, true},
    {"bottom right corner", 639, 383, true}, {"far outside", 20, 20, false},
};

// A ROM the patch page turns away with the wrong-ROM message, leaving the
// window open for another choice.
struct WrongRom {
  const char* name;
  const char* title;  // the header title; nullptr: no file at all
};

inline constexpr WrongRom kWrongRoms[] = {
    {"another game's title", "OTHERGAMEXYZ"},
    {"title one letter off", "MARLOCKVESTB"},
    {"typed name of a missing file", nullptr},
};

}  // namespace orbent::testing
