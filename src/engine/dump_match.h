#pragma once

// Which dump a ROM is, told by its size and CRC-32 against the build's
// DumpRecord: the one rule both job roads, on files and in memory, follow.
// Private to the engine.

#include <cstdint>

#include "orbent/dump_record.h"

namespace orbent {

enum class DumpMatch {
  kOriginal,         // the recorded original
  kTrimmedOriginal,  // the original without (some of) its trailing padding
  kResult,           // the recorded result: translated already
  kOther,            // any other content
};

// Whether a ROM of `rom_size` bytes may be the recorded original cut short
// in its trailing padding: the job then reads it padded back to the
// original's size, and the CRC-32 tells.
bool MayBeTrimmedOriginal(const DumpRecord& record, uint64_t rom_size);

// What a ROM of `rom_size` bytes is, given the CRC-32 of its bytes as read
// (`padded`: followed by the original's padding up to the original's size).
DumpMatch MatchDump(const DumpRecord& record, uint64_t rom_size, bool padded,
                    uint32_t crc32);

}  // namespace orbent
