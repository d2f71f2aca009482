/*
 * Extracts the cartridge title from a whole ROM image or from the field's bytes alone.
 */
#include "orbent/rom_title.h"

namespace orbent {

std::string TitleFromField(std::span<const uint8_t> field) {
  std::string title;
  for (size_t i = 0; i < field.size() && i < kRomTitleLength && field[i] != 0; ++i) {
    title += static_cast<char>(field[i]);
  }
  return title;
}

std::string RomTitleOf(std::span<const uint8_t> rom) {
  // A shorter image must stop here: subspan beyond the end is undefined.
  if (rom.size() <= kRomTitleOffset) return {};
  return TitleFromField(rom.subspan(kRomTitleOffset));
}

}  // namespace orbent
