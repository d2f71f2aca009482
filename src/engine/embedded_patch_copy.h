#pragma once

// The embedded patch brought into memory of the engine's own. Private to the
// engine; each system's embedded-resource file implements it.

#include <cstdint>
#include <span>

#include "large_buffer.h"

namespace orbent {

// A copy of `resource`, the embedded patch's bytes as FindResource gives
// them. Where the system allows, it is read from the executable's file rather
// than through the program's mapping of it, which would fault in every small
// page on the way (large_buffer.h); a read that cannot be made, or whose
// bytes do not match, gives way to a copy from the mapping. Throws
// std::bad_alloc.
LargeBuffer CopyEmbeddedPatch(std::span<const uint8_t> resource);

}  // namespace orbent
