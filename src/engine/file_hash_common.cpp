/*
 * Takes the figures of a whole buffer in one go through FileHash, and formats figures as
 * uppercase, zero-padded hex or comma-grouped decimal.
 */
#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "file_hash.h"
#include "orbent/dump_record.h"

namespace orbent {

FileFigures FiguresOf(std::span<const uint8_t> bytes) {
  FileHash hash(/*with_sha1=*/true);
  hash.Update(bytes);
  return hash.Finish();
}

std::string Crc32Text(uint32_t crc32) {
  // Eight digits and the terminator.
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(crc32));
  return text;
}

std::string Sha1Text(const std::array<uint8_t, 20>& sha1) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (uint8_t byte : sha1) {
    text += kHex[byte >> 4];
    text += kHex[byte & 0xF];
  }
  return text;
}

std::string SizeText(uint64_t size) {
  std::string digits = std::to_string(size);
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: 1234567 has 6 left at i = 1
    // and 3 at i = 4, giving 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

}  // namespace orbent
