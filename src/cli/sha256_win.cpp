/*
 * Computes a SHA-256 digest with Windows' own CNG functions. Sha256 opens the algorithm, creates a
 * hash object on it, feeds the input in pieces and reads out the digest. A call that fails once
 * the hash object exists is only noted, so that both handles are released before Fail throws.
 */
#include <windows.h>
// windows.h first.
#include <bcrypt.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

#include "sha256.h"

namespace orbent::cli {

namespace {

[[noreturn]] void Fail(const char* call, NTSTATUS status) {
  char code[16];
  snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
  throw std::runtime_error(std::string("SHA-256 could not be computed: ") + call +
                           " failed with " + code);
}

}  // namespace

Sha256Digest Sha256(std::span<const uint8_t> bytes) {
  // A hash object: BCryptHash, the one-call form, came with Windows 10, and
  // the program runs on Windows 7.
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  NTSTATUS status =
      BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
  if (!BCRYPT_SUCCESS(status)) Fail("BCryptOpenAlgorithmProvider", status);
  BCRYPT_HASH_HANDLE hash = nullptr;
  status = BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0);
  if (!BCRYPT_SUCCESS(status)) {
    BCryptCloseAlgorithmProvider(algorithm, 0);
    Fail("BCryptCreateHash", status);
  }
  Sha256Digest digest;
  // Names the call that failed. Nothing assigns status after a failure, so it still holds that
  // call's code when Fail reports it.
  const char* failed = nullptr;
  // BCryptHashData takes at most a ULONG's worth at a time.
  for (std::span<const uint8_t> rest = bytes; failed == nullptr && !rest.empty();) {
    // With a 64-bit size_t, 4294967296 bytes go in as 4294967295 and then 1. Empty input skips the
    // loop and gets the digest of no data.
    const size_t chunk = std::min<size_t>(rest.size(), std::numeric_limits<ULONG>::max());
    status = BCryptHashData(hash, const_cast<PUCHAR>(rest.data()),
                            static_cast<ULONG>(chunk), 0);
    if (!BCRYPT_SUCCESS(status)) failed = "BCryptHashData";
    rest = rest.subspan(chunk);
  }
  if (failed == nullptr) {
    status = BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
    if (!BCRYPT_SUCCESS(status)) failed = "BCryptFinishHash";
  }
  BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(algorithm, 0);
  if (failed != nullptr) Fail(failed, status);
  return digest;
}

}  // namespace orbent::cli
