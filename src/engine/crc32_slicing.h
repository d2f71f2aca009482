#pragma once

// The zip CRC-32 in portable C++, for the web page: WebAssembly has no
// carry-less multiplication, and a table lookup per byte (Boost's CRC) runs
// at 350 MB/s there, a third of the page's job on an 8 MiB ROM. Sixteen
// tables let it take sixteen bytes a step, at about five times the speed.
// Private to the engine; the programs use libgcrypt's or the system's.

#include <cstdint>
#include <span>

namespace orbent {

// The CRC-32 of the bytes before, `crc` (0 for none), carried on over
// `bytes`.
uint32_t Crc32Update(uint32_t crc, std::span<const uint8_t> bytes);

}  // namespace orbent
