#include "cpf_patch.h"

#include <algorithm>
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
  if (patch.target_size > kMaxTargetSize) {
    throw PatchFormatError(patch_name, "it asks for an image of " +
                                           std::to_string(patch.target_size) +
                                           " bytes, more than the limit of " +
                                           std::to_string(kMaxTargetSize) + " bytes");
  }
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
    ++patch.record_count;
    patch.data_bytes += length;
    pos = data_pos + length;
  }
  patch.end_marker_pos = pos;
  return patch;
}

std::optional<CpfRecord> CpfRecordReader::Next() {
  uint32_t offset = ReadU32(bytes_, pos_);
  if (offset == kCpfEndMarker) return std::nullopt;
  CpfRecord record{offset, ReadU16(bytes_, pos_ + 4), pos_ + kCpfRecordHeaderSize, 0};
  record.next_pos = record.data_pos + record.length;
  pos_ = record.next_pos;
  return record;
}

void RequireCpfMagic(std::span<const uint8_t> bytes, const std::string& patch_name) {
  static constexpr uint8_t kMagic[] = {'C', 'P', 'F', '#'};
  if (bytes.size() < 4 || !std::equal(kMagic, kMagic + 4, bytes.begin())) {
    throw PatchFormatError(patch_name, "it is not a CPF patch (it does not begin with \"CPF#\")");
  }
}

}  // namespace orbent
