#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "orbent/dump_record.h"

namespace orbent::cli {

// The facts `orbent-patch --info` prints about a patch, one "name: value"
// line each, every line ended, so that more can follow. Throws
// PatchFormatError for a damaged patch.
std::string DescribePatch(std::span<const uint8_t> patch_bytes,
                          const std::string& patch_name);

// The figures of a file as --info and --create print them, one line each:
// "<which> size: N bytes", "<which> crc32: XXXXXXXX", "<which> sha1: ...".
std::string DescribeFigures(const std::string& which, const FileFigures& figures);

// What --info says of the dump a patch was made from: the original's
// figures, where its padding begins, the result's figures; or, with no
// record, one line saying that only the title is checked.
std::string DescribeDumpRecord(const std::optional<DumpRecord>& record);

// Lower-case hex SHA-256 of the bytes.
std::string Sha256Hex(std::span<const uint8_t> bytes);

}  // namespace orbent::cli
