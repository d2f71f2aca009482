#pragma once

#include <span>
#include <string_view>

namespace orbent::ui {

// The window's background, drawn by tools/make_assets.sh once for each scale
// it is made for: the same picture at 640 x 384 pixels times the scale, so
// its lines and letters are as sharp as the controls' text.
struct BackgroundPicture {
  int scale_percent;          // 100 at 96 DPI, 150, 200
  std::string_view file;      // its file in resources/ and in Qt's resources
  std::string_view resource;  // its RCDATA resource in the Windows program
};

// Every picture, from the smallest scale to the largest.
std::span<const BackgroundPicture> BackgroundPictures();

// The picture to draw at `scale_percent`: the first made for that scale or a
// larger one, so that the window only ever scales a picture down; above the
// largest scale, the largest.
const BackgroundPicture& BackgroundPictureFor(int scale_percent);

}  // namespace orbent::ui
