#pragma once

#include <cstdint>
#include <span>

namespace orbent {

// The translation patch built into the program, the same bytes for the
// program's whole life. How it is built in and found differs per system: an
// assembler .incbin on Linux, a resource section on Windows. Throws
// ResourceError if it is missing.
std::span<const uint8_t> EmbeddedPatch();

}  // namespace orbent
