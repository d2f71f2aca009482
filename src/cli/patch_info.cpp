/*
 * Builds the text that --info and --create print, returning strings and leaving output to the
 * caller. A patch is parsed before its description is formatted, so a damaged one throws without
 * partial text. A dump record reuses the same figures layout for original and result, with the
 * padding line between them.
 */
#include "patch_info.h"

#include <iomanip>
#include <sstream>

#include "orbent/cpf_patch.h"
#include "sha256.h"

namespace orbent::cli {

std::string Sha256Hex(std::span<const uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (uint8_t byte : Sha256(bytes)) {
    // High half first, and leading zeros stay: 0x0A becomes "0a", so the digest is 64 characters.
    hex += kHex[byte >> 4];
    hex += kHex[byte & 0xF];
  }
  return hex;
}

std::string DescribePatch(std::span<const uint8_t> patch_bytes,
                          const std::string& patch_name) {
  CpfPatch patch = ParseCpf(patch_bytes, patch_name);
  std::ostringstream out;
  out << "patch: " << patch_name << '\n'
      << "size: " << patch_bytes.size() << " bytes\n"
      << "target size: " << patch.target_size << " bytes\n"
      << "records: " << patch.record_count << '\n'
      << "data bytes: " << patch.data_bytes << '\n'
      << "sha256: " << Sha256Hex(patch_bytes) << '\n';
  return out.str();
}

std::string DescribeFigures(const std::string& which, const FileFigures& figures) {
  return which + " size: " + std::to_string(figures.size) + " bytes\n" + which +
         " crc32: " + Crc32Text(figures.crc32) + "\n" + which +
         " sha1: " + Sha1Text(figures.sha1) + "\n";
}

std::string DescribeDumpRecord(const std::optional<DumpRecord>& record) {
  if (!record) return "original: not recorded (only the title is checked)\n";
  // Where a trimmed dump may end: the job fills it up again from there.
  std::ostringstream padding;
  // Without the unsigned conversion a byte would print as a character. The width covers only the
  // next value, while hex and uppercase persist: byte 0 from 0x7F0000 prints "0x00 from 0x7F0000".
  padding << std::hex << std::uppercase << std::setfill('0') << "original padding: 0x"
          << std::setw(2) << unsigned{record->padding_byte} << " from 0x"
          << record->padding_start << '\n';
  return DescribeFigures("original", record->original) + padding.str() +
         DescribeFigures("result", record->result);
}

}  // namespace orbent::cli
