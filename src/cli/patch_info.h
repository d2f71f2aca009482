#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace orbent::cli {

// The facts `orbent-patch --info` prints about a patch, one "name: value"
// line each, every line ended, so that more can follow. Throws
// PatchFormatError for a damaged patch.
std::string DescribePatch(std::span<const uint8_t> patch_bytes,
                          const std::string& patch_name);

// Lower-case hex SHA-256 of the bytes.
std::string Sha256Hex(std::span<const uint8_t> bytes);

}  // namespace orbent::cli
