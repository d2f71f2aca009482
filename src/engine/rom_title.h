#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orbent {

// The title in the cartridge header of the one game this patch is for.
inline constexpr std::string_view ExpectedRomTitle = "MARLOCKVESTA";

// Offset and length of the title field in a Game Boy Advance cartridge header.
inline constexpr uint64_t kRomTitleOffset = 0xA0;
inline constexpr size_t kRomTitleLength = 12;

// Reads the cartridge title: up to 12 bytes at offset 0xA0, stopping at the
// first zero byte or the end of the file. Returns the empty title when the
// file cannot be opened. Never throws for file problems.
std::string ReadRomTitle(const std::string& path);

}  // namespace orbent
