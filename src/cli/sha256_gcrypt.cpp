#include <gcrypt.h>

#include <stdexcept>

#include "sha256.h"

namespace orbent::cli {

namespace {

// libgcrypt wants to be told once, before first use, that the program needs no
// secure memory (a digest of public data has nothing to hide).
void InitialiseGcrypt() {
  static const bool initialised = [] {
    if (gcry_check_version(GCRYPT_VERSION) == nullptr) {
      throw std::runtime_error(
          "SHA-256 could not be computed: libgcrypt is older than " GCRYPT_VERSION);
    }
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
  }();
  (void)initialised;
}

}  // namespace

Sha256Digest Sha256(std::span<const uint8_t> bytes) {
  InitialiseGcrypt();
  Sha256Digest digest;
  gcry_md_hash_buffer(GCRY_MD_SHA256, digest.data(), bytes.data(), bytes.size());
  return digest;
}

}  // namespace orbent::cli
