/*
 * Holds the table of background pictures and picks one for a display scale.
 */
#include "background_pictures.h"

#include <array>

namespace orbent::ui {

namespace {

// Keep in ascending scale order: the lookup takes the first entry that is large enough.
constexpr std::array<BackgroundPicture, 3> kPictures{{
    {100, "background.jpg", "BACKGROUND"},
    {150, "background-150.jpg", "BACKGROUND150"},
    {200, "background-200.jpg", "BACKGROUND200"},
}};

}  // namespace

std::span<const BackgroundPicture> BackgroundPictures() { return kPictures; }

const BackgroundPicture& BackgroundPictureFor(int scale_percent) {
  for (const BackgroundPicture& picture : kPictures) {
    // A scale between entries rounds up: 125 passes over 100 and gives 150.
    if (picture.scale_percent >= scale_percent) return picture;
  }
  // Beyond the largest entry, such as 250, the 200 picture has to do.
  return kPictures.back();
}

}  // namespace orbent::ui
