#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orbent {

// The title in the cartridge header of the one game this patch is for.
inline constexpr std::string_view ExpectedRomTitle = "MARLOCKVESTA";

// Offset and length of the title field in a Game Boy Advance cartridge header.
inline constexpr uint64_t kRomTitleOffset = 0xA0;
inline constexpr size_t kRomTitleLength = 12;

// Reads the cartridge title: up to 12 bytes at offset 0xA0, stopping at the
// first zero byte or the end of the file. The file is opened for reading
// only, sharing it with others. Returns the empty title when it cannot be
// opened or read, or is not a regular file (never waiting on a FIFO). Never
// throws for file problems.
std::string ReadRomTitle(const std::string& path);

// Like ReadRomTitle, but a file that cannot be opened or read, or is not a
// regular file, throws IoError with the reason instead of giving "".
std::string ReadRomTitleOrThrow(const std::string& path);

// The title held in the bytes read from the title field: up to the first zero
// byte.
std::string TitleFromField(std::span<const uint8_t> field);

// The cartridge title of a whole ROM in memory, as ReadRomTitle reads it from
// a file: "" for one too short to reach the title field.
std::string RomTitleOf(std::span<const uint8_t> rom);

}  // namespace orbent
