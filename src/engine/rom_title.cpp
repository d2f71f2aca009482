#include "rom_title.h"

#include <array>
#include <cstdint>

#include "platform_files.h"

namespace orbent {

std::string ReadRomTitle(const std::string& path) {
  std::array<uint8_t, kRomTitleLength> field{};
  std::optional<size_t> got = platform::TryReadAt(path, kRomTitleOffset, field);
  std::string title;
  for (size_t i = 0; i < got.value_or(0) && field[i] != 0; ++i) {
    title += static_cast<char>(field[i]);
  }
  return title;
}

}  // namespace orbent
