#pragma once

// Which ROM the translation was made from: the figures the build recorded of
// the original dump and of the patched result, as ROM databases list them,
// so that a player's dump can be told apart from the right one.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace orbent {

// A file's size and checksums.
struct FileFigures {
  uint64_t size = 0;
  uint32_t crc32 = 0;
  std::array<uint8_t, 20> sha1{};
  bool operator==(const FileFigures&) const = default;
};

// What the build knows of the ROM the patch was made from.
struct DumpRecord {
  FileFigures original;  // the dump the translation group patched
  FileFigures result;    // that dump patched
  // Where the original's trailing padding begins: from here to its end every
  // byte is `padding_byte`, as cartridge dumps fill the unused end of the
  // chip; the start of the last run of one byte, however short. A copy cut
  // anywhere in it is the original once that byte fills it again, which its
  // CRC-32 then shows.
  uint64_t padding_start = 0;
  uint8_t padding_byte = 0;
  bool operator==(const DumpRecord&) const = default;
};

// The record built into the program, or nothing when the program was built
// without the original ROM: then only the title tells the right ROM.
std::optional<DumpRecord> EmbeddedDumpRecord();

// The figures of `bytes`: size, CRC-32 (ISO 3309, as zip and the ROM
// databases compute it) and SHA-1.
FileFigures FiguresOf(std::span<const uint8_t> bytes);

// How the figures are written for people: a CRC-32 as 8 upper-case hex
// digits, a SHA-1 as 40, a size with thousands separated ("8,388,608").
std::string Crc32Text(uint32_t crc32);
std::string Sha1Text(const std::array<uint8_t, 20>& sha1);
std::string SizeText(uint64_t size);

}  // namespace orbent
