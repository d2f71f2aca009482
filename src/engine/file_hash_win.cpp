/*
 * Computes the size and CRC-32, and on request the SHA-1, with routines Windows provides. The
 * constructor opens BCrypt handles only when the SHA-1 is wanted; after that a null sha1 handle is
 * what makes Update and Finish skip it. Update carries both running states from call to call, so
 * the split into calls does not matter but the order of the bytes does.
 */
#include <windows.h>
// windows.h first.
#include <bcrypt.h>

#include <algorithm>
#include <stdexcept>

#include "file_hash.h"

// The system's CRC-32 (the zip one), exported by ntdll since Windows NT and
// implemented by Wine, though the SDK's headers do not declare it.
extern "C" DWORD WINAPI RtlComputeCrc32(DWORD initial, const BYTE* data, INT length);

namespace orbent {

struct FileHash::State {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE sha1 = nullptr;
  DWORD crc32 = 0;
  ~State() {
    // The hash goes before the provider it was created from.
    if (sha1 != nullptr) BCryptDestroyHash(sha1);
    if (algorithm != nullptr) BCryptCloseAlgorithmProvider(algorithm, 0);
  }
};

FileHash::FileHash(bool with_sha1) : state_(std::make_unique<State>()) {
  if (!with_sha1) return;
  if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&state_->algorithm,
                                                  BCRYPT_SHA1_ALGORITHM, nullptr, 0)) ||
      !BCRYPT_SUCCESS(BCryptCreateHash(state_->algorithm, &state_->sha1, nullptr, 0,
                                       nullptr, 0, 0))) {
    // state_ is already constructed, so throwing here still runs ~State, which closes the provider
    // if it was opened.
    throw std::runtime_error("Windows cannot compute a SHA-1 (BCrypt)");
  }
}

// Defined here because unique_ptr needs the complete State to delete it.
FileHash::~FileHash() = default;

void FileHash::Update(std::span<const uint8_t> bytes) {
  size_ += bytes.size();
  // Both calls take at most 2 GiB at a time.
  constexpr size_t kStep = size_t{1} << 30;
  while (!bytes.empty()) {
    const size_t now = std::min(bytes.size(), kStep);
    // The previous result is the next call's seed, which chains the pieces into one CRC.
    state_->crc32 = RtlComputeCrc32(state_->crc32, bytes.data(), static_cast<INT>(now));
    if (state_->sha1 != nullptr &&
        !BCRYPT_SUCCESS(BCryptHashData(state_->sha1, const_cast<PUCHAR>(bytes.data()),
                                       static_cast<ULONG>(now), 0))) {
      throw std::runtime_error("Windows cannot compute a SHA-1 (BCrypt)");
    }
    bytes = bytes.subspan(now);
  }
}

FileFigures FileHash::Finish() {
  FileFigures figures;
  figures.size = size_;
  figures.crc32 = state_->crc32;
  // BCrypt requires the output size to equal the digest's length, 20 bytes for SHA-1.
  if (state_->sha1 != nullptr &&
      !BCRYPT_SUCCESS(BCryptFinishHash(state_->sha1, figures.sha1.data(),
                                       static_cast<ULONG>(figures.sha1.size()), 0))) {
    throw std::runtime_error("Windows cannot compute a SHA-1 (BCrypt)");
  }
  return figures;
}

}  // namespace orbent
