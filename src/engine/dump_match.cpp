/*
 * Classifies a ROM by comparing its size and CRC-32 with the recorded ones.
 */
#include "dump_match.h"

namespace orbent {

bool MayBeTrimmedOriginal(const DumpRecord& record, uint64_t rom_size) {
  return rom_size >= record.padding_start && rom_size < record.original.size;
}

DumpMatch MatchDump(const DumpRecord& record, uint64_t rom_size, bool padded,
                    uint32_t crc32) {
  if (crc32 == record.original.crc32) {
    // When padded, `rom_size` is still the shorter length on disk, so the CRC-32 over the padded
    // bytes decides alone.
    if (padded) return DumpMatch::kTrimmedOriginal;
    if (rom_size == record.original.size) return DumpMatch::kOriginal;
  }
  if (!padded && rom_size == record.result.size && crc32 == record.result.crc32) {
    return DumpMatch::kResult;
  }
  return DumpMatch::kOther;
}

}  // namespace orbent
