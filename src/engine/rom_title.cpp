#include "rom_title.h"

#include <array>
#include <cstdint>
#include <optional>

#include "errors.h"
#include "platform_files.h"

namespace orbent {

std::string TitleFromField(std::span<const uint8_t> field) {
  std::string title;
  for (size_t i = 0; i < field.size() && i < kRomTitleLength && field[i] != 0; ++i) {
    title += static_cast<char>(field[i]);
  }
  return title;
}

std::string ReadRomTitle(const std::string& path) {
  std::optional<platform::ReadOnlyFile> file = platform::ReadOnlyFile::TryOpen(path);
  if (!file) return {};
  std::array<uint8_t, kRomTitleLength> field{};
  try {
    size_t got = file->ReadAt(kRomTitleOffset, field);
    return TitleFromField(std::span(field).first(got));
  } catch (const IoError&) {
    return {};  // an unreadable file is simply not the right ROM
  }
}

}  // namespace orbent
