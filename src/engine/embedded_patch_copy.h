#pragma once

// The embedded patch made ready for the job to read at memory speed. Private
// to the engine; each system's embedded-resource file implements it.

#include <cstdint>
#include <optional>
#include <span>

#include "large_buffer.h"

namespace orbent {

// Readies `resource`, the embedded patch's bytes as FindResource gives them.
// On Linux the program's own mapping serves, its pages mapped in with one
// call (MADV_POPULATE_READ) rather than one fault each on first touch, which
// on a virtual machine costs more than copying the patch (large_buffer.h):
// nothing is returned, and the job reads `resource`. Where that call is not
// known, the pages fault in as read, only slower. Windows returns a copy.
// Throws std::bad_alloc.
std::optional<LargeBuffer> ReadyEmbeddedPatch(std::span<const uint8_t> resource);

}  // namespace orbent
