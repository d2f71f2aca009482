#include "cpf_patch.h"

#include <cstdio>

#include "errors.h"

namespace orbent {
namespace {

uint32_t ReadU32(std::span<const uint8_t> bytes, size_t pos) {
  return static_cast<uint32_t>(bytes[pos]) | static_cast<uint32_t>(bytes[pos + 1]) << 8 |
         static_cast<uint32_t>(bytes[pos + 2]) << 16 |
         static_cast<uint32_t>(bytes[pos + 3]) << 24;
}

uint16_t ReadU16(std::span<const uint8_t> bytes, size_t pos) {
  return static_cast<uint16_t>(bytes[pos] | bytes[pos + 1] << 8);
}

std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

CpfPatch ParseCpf(std::span<const uint8_t> bytes, const std::string& patch_name) {
  if (bytes.size() < kCpfMinimumSize) {
    throw PatchFormatError(patch_name, "it is " + std::to_string(bytes.size()) +
                                           " bytes long, shorter than the 12 bytes of a "
                                           "header and an end marker");
  }
  CpfPatch patch;
  patch.target_size = ReadU32(bytes, 4);
  size_t pos = kCpfHeaderSize;
  for (;;) {
    if (bytes.size() - pos < 4) {
      throw PatchFormatError(
          patch_name, "the file ends at " + Hex(bytes.size()) + " before its end marker");
    }
    uint32_t offset = ReadU32(bytes, pos);
    if (offset == kCpfEndMarker) break;
    if (bytes.size() - pos < kCpfRecordHeaderSize) {
      throw PatchFormatError(
          patch_name, "the record at " + Hex(pos) + " is cut off by the end of the file");
    }
    uint16_t length = ReadU16(bytes, pos + 4);
    size_t data_pos = pos + kCpfRecordHeaderSize;
    if (bytes.size() - data_pos < length) {
      throw PatchFormatError(patch_name, "the data of the record at " + Hex(pos) +
                                             " runs past the end of the file");
    }
    if (static_cast<uint64_t>(offset) + length > patch.target_size) {
      throw PatchFormatError(patch_name,
                             "the record at " + Hex(pos) + " writes up to image offset " +
                                 Hex(static_cast<uint64_t>(offset) + length) +
                                 ", past the target size " + Hex(patch.target_size));
    }
    size_t next_pos = data_pos + length;
    patch.records.push_back({offset, length, data_pos, next_pos});
    patch.data_bytes += length;
    pos = next_pos;
  }
  patch.end_marker_pos = pos;
  return patch;
}

}  // namespace orbent
