#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orbent {

// A CPF file: "CPF#", the u32 target size, then records of
// (u32 offset, u16 length, data) and the end marker "#EOF" in the place of the
// next record's offset. All integers are little-endian.
inline constexpr size_t kCpfHeaderSize = 8;
inline constexpr size_t kCpfRecordHeaderSize = 6;
inline constexpr uint32_t kCpfEndMarker = 0x464F4523;  // "#EOF" read as u32
inline constexpr size_t kCpfMinimumSize = kCpfHeaderSize + 4;

struct CpfRecord {
  uint32_t offset;  // where the data goes in the image
  uint16_t length;  // number of data bytes
  size_t data_pos;  // where the data starts in the patch bytes
  size_t next_pos;  // patch offset of whatever follows the record
};

// A checked patch: every record lies inside the image and inside the file,
// and the end marker is present. The records refer into the bytes the patch
// was parsed from, which must outlive it.
struct CpfPatch {
  uint32_t target_size = 0;
  std::vector<CpfRecord> records;
  size_t end_marker_pos = 0;
  uint64_t data_bytes = 0;
};

// Checks the whole patch and lists its records. Bytes after the end marker
// are not looked at; the magic is not examined. Throws PatchFormatError naming
// `patch_name` and the fault for a file shorter than 12 bytes, a record that
// reaches past the target size, or records or end marker running past the end
// of the file.
CpfPatch ParseCpf(std::span<const uint8_t> bytes, const std::string& patch_name);

}  // namespace orbent
