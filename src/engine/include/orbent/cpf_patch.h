#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace orbent {

// A CPF file: "CPF#", the u32 target size, then records of
// (u32 offset, u16 length, data) and the end marker "#EOF" in the place of the
// next record's offset. All integers are little-endian.
inline constexpr size_t kCpfHeaderSize = 8;
inline constexpr size_t kCpfRecordHeaderSize = 6;
inline constexpr uint32_t kCpfEndMarker = 0x464F4523;  // "#EOF" read as u32
inline constexpr size_t kCpfMinimumSize = kCpfHeaderSize + 4;

// Limits that keep the work for any file small. The largest Game Boy Advance
// cartridge holds 32 MiB; a patch for it is not bigger than that and its
// headers. Both limits leave plenty of room.
inline constexpr uint64_t kMaxTargetSize = 64ull << 20;
inline constexpr uint64_t kMaxPatchSize = 128ull << 20;

struct CpfRecord {
  uint32_t offset;  // where the data goes in the image
  uint16_t length;  // number of data bytes
  size_t data_pos;  // where the data starts in the patch bytes
  size_t next_pos;  // patch offset of whatever follows the record
};

// What ParseCpf found in a patch it accepted.
struct CpfPatch {
  uint32_t target_size = 0;
  size_t record_count = 0;
  size_t end_marker_pos = 0;
  uint64_t data_bytes = 0;
};

// Checks the whole patch. Bytes after the end marker are not looked at; the
// magic is not examined. Throws PatchFormatError naming `patch_name` and the
// fault for a file shorter than 12 bytes, a target size above
// kMaxTargetSize, a record that reaches past the target size, or records or
// end marker running past the end of the file.
CpfPatch ParseCpf(std::span<const uint8_t> bytes, const std::string& patch_name);

// Steps through the records of bytes that ParseCpf accepted, in file order,
// without keeping any of them.
class CpfRecordReader {
 public:
  explicit CpfRecordReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  // The next record, or nothing at the end marker.
  std::optional<CpfRecord> Next();

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = kCpfHeaderSize;
};

// Throws PatchFormatError ("not a CPF patch") unless the bytes begin with the
// magic "CPF#". The reader does not need the magic; a patch file the user
// names is checked with this, so a file that is plainly something else is
// refused instead of giving a cut or empty image.
void RequireCpfMagic(std::span<const uint8_t> bytes, const std::string& patch_name);

}  // namespace orbent
