#pragma once

// The SHA-256 that --info prints, from the system's own hashing: libgcrypt
// on Linux (sha256_gcrypt.cpp), CNG's BCrypt on Windows (sha256_win.cpp), so
// that the Windows program carries no hashing code of its own.

#include <array>
#include <cstdint>
#include <span>

namespace orbent::cli {

using Sha256Digest = std::array<uint8_t, 32>;

// Throws std::runtime_error when the system cannot compute it.
Sha256Digest Sha256(std::span<const uint8_t> bytes);

}  // namespace orbent::cli
