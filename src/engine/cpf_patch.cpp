/*
 * Checks CPF patches and walks their records. ParseCpf goes through the whole file once, testing
 * each bound before it reads, and returns totals instead of writing anything. ApplyCpfRecords then
 * walks the same bytes with CpfRecordReader, which repeats none of those checks, so ParseCpf must
 * have accepted the bytes first. The magic is tested separately, by RequireCpfMagic.
 */
#include "orbent/cpf_patch.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "cpf_record_walk.h"
#include "orbent/errors.h"

namespace orbent {
namespace {

// The caller makes sure that four bytes are there. Each byte is widened before its shift, as a top
// byte of 0x80 or more would not fit a signed int. The bytes 23 45 4F 46 give 0x464F4523.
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

static_assert(kMaxPatchSize <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()),
              "progress positions are patch offsets and must fit a signed 32-bit value");

CpfPatch ParseCpf(std::span<const uint8_t> bytes, const std::string& patch_name) {
  if (bytes.size() < kCpfMinimumSize) {
    throw PatchFormatError(patch_name,
                           "파일이 " + std::to_string(bytes.size()) +
                               "바이트로, 머리말과 끝 표시를 합한 12바이트보다 "
                               "짧습니다");
  }
  CpfPatch patch;
  patch.target_size = ReadU32(bytes, 4);
  if (patch.target_size > kMaxTargetSize) {
    throw PatchFormatError(patch_name,
                           "만들 이미지의 크기가 " + std::to_string(patch.target_size) +
                               "바이트로, 한도인 " + std::to_string(kMaxTargetSize) +
                               "바이트보다 큽니다");
  }
  // `pos` never passes the end of the file, so the subtractions below cannot wrap. The minimum
  // size leaves at least four bytes for the first read.
  size_t pos = kCpfHeaderSize;
  for (;;) {
    if (bytes.size() - pos < 4) {
      throw PatchFormatError(patch_name, "끝 표시가 나오기 전에 파일이 " +
                                             Hex(bytes.size()) + "에서 끝납니다");
    }
    uint32_t offset = ReadU32(bytes, pos);
    // Tested before the six-byte record header is required, because the marker is only four bytes
    // long and may end the file.
    if (offset == kCpfEndMarker) break;
    if (bytes.size() - pos < kCpfRecordHeaderSize) {
      throw PatchFormatError(patch_name, Hex(pos) + "의 레코드가 파일 끝에서 잘렸습니다");
    }
    uint16_t length = ReadU16(bytes, pos + 4);
    size_t data_pos = pos + kCpfRecordHeaderSize;
    if (bytes.size() - data_pos < length) {
      throw PatchFormatError(patch_name,
                             Hex(pos) + "에 있는 레코드의 데이터가 파일 끝을 넘어갑니다");
    }
    // Added in 64 bits: offset 0xFFFFFFFF with length 1 would wrap to 0 in 32 bits and pass. A
    // record that ends exactly at the target size is accepted.
    if (static_cast<uint64_t>(offset) + length > patch.target_size) {
      throw PatchFormatError(patch_name, Hex(pos) + "의 레코드가 이미지의 " +
                                             Hex(static_cast<uint64_t>(offset) + length) +
                                             "까지 써서 목표 크기 " +
                                             Hex(patch.target_size) +
                                             " 바이트를 넘습니다");
    }
    ++patch.record_count;
    patch.data_bytes += length;
    pos = data_pos + length;
  }
  patch.end_marker_pos = pos;
  return patch;
}

// At the end marker the position stays put, so further calls return nothing again.
std::optional<CpfRecord> CpfRecordReader::Next() {
  uint32_t offset = ReadU32(bytes_, pos_);
  if (offset == kCpfEndMarker) return std::nullopt;
  // A record at 8 with length 3 has its data at 14 and the next record at 17.
  CpfRecord record{offset, ReadU16(bytes_, pos_ + 4), pos_ + kCpfRecordHeaderSize, 0};
  record.next_pos = record.data_pos + record.length;
  pos_ = record.next_pos;
  return record;
}

void RequireCpfMagic(std::span<const uint8_t> bytes, const std::string& patch_name) {
  static constexpr uint8_t kMagic[] = {'C', 'P', 'F', '#'};
  // The size is tested first, so that std::equal never reads past a shorter file.
  if (bytes.size() < 4 || !std::equal(kMagic, kMagic + 4, bytes.begin())) {
    throw PatchFormatError(patch_name,
                           "CPF 패치가 아닙니다 (\"CPF#\"로 시작하지 않습니다)");
  }
}

void ApplyCpfRecords(std::span<const uint8_t> patch_bytes, const RecordVisitor& write,
                     ProgressSink& progress) {
  CpfRecordReader reader(patch_bytes);
  while (std::optional<CpfRecord> record = reader.Next()) {
    // An empty record places nothing but still moves the progress on.
    if (record->length != 0) {
      write(record->offset, patch_bytes.subspan(record->data_pos, record->length));
    }
    progress.SetPosition(static_cast<int32_t>(record->next_pos));
  }
}

}  // namespace orbent
