#include "crc32_slicing.h"

#include <array>

namespace orbent {
namespace {

constexpr uint32_t kPolynomial = 0xEDB88320;  // reflected, as zip has it
constexpr size_t kSlices = 16;

using Tables = std::array<std::array<uint32_t, 256>, kSlices>;

// tables[0] is the usual byte table; tables[k][b] is the CRC of byte b
// followed by k zero bytes, so that sixteen bytes are folded in at once.
constexpr Tables MakeTables() {
  Tables tables{};
  for (uint32_t b = 0; b < 256; ++b) {
    uint32_t crc = b;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (kPolynomial & (0u - (crc & 1)));
    tables[0][b] = crc;
  }
  for (size_t k = 1; k < kSlices; ++k) {
    for (uint32_t b = 0; b < 256; ++b) {
      const uint32_t previous = tables[k - 1][b];
      tables[k][b] = (previous >> 8) ^ tables[0][previous & 0xFF];
    }
  }
  return tables;
}

constexpr Tables kTables = MakeTables();

// Four bytes as a little-endian word, wherever they lie.
uint32_t LoadLittleEndian(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
         uint32_t{p[3]} << 24;
}

}  // namespace

uint32_t Crc32Update(uint32_t crc, std::span<const uint8_t> bytes) {
  const auto& t = kTables;
  crc = ~crc;
  const uint8_t* p = bytes.data();
  size_t left = bytes.size();
  for (; left >= kSlices; left -= kSlices, p += kSlices) {
    // Byte i of the sixteen goes through table 15 - i; the CRC so far is
    // folded into the first four.
    uint32_t folded = 0;
    for (size_t word = 0; word < kSlices / 4; ++word) {
      const uint32_t bytes4 = LoadLittleEndian(p + 4 * word) ^ (word == 0 ? crc : 0);
      for (size_t i = 0; i < 4; ++i) {
        folded ^= t[kSlices - 1 - 4 * word - i][(bytes4 >> (8 * i)) & 0xFF];
      }
    }
    crc = folded;
  }
  for (; left > 0; --left, ++p) crc = (crc >> 8) ^ t[0][(crc ^ *p) & 0xFF];
  return ~crc;
}

}  // namespace orbent
