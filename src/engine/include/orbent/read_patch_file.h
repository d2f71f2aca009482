#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orbent {

// Reads a patch file whole. Only a regular file is opened, and its size is
// checked against kMaxPatchSize before anything is read. Throws IoError
// ("not a regular file", the system's reason) or PatchFormatError (too large).
std::vector<uint8_t> ReadPatchFile(const std::string& path);

}  // namespace orbent
