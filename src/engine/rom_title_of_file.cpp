#include "rom_title_of_file.h"

#include <array>
#include <cstdint>

#include "orbent/errors.h"
#include "orbent/rom_title.h"
#include "platform_files.h"

namespace orbent {

std::string ReadRomTitle(const platform::ReadOnlyFile& file) {
  std::array<uint8_t, kRomTitleLength> field{};
  size_t got = file.ReadAt(kRomTitleOffset, field);
  return TitleFromField(std::span(field).first(got));
}

std::string ReadRomTitleOrThrow(const std::string& path) {
  return ReadRomTitle(platform::ReadOnlyFile::Open(path));
}

std::string ReadRomTitle(const std::string& path) {
  try {
    return ReadRomTitleOrThrow(path);
  } catch (const IoError&) {
    return {};  // a file that cannot be read is simply not the right ROM
  }
}

}  // namespace orbent
