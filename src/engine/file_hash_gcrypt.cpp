#include <gcrypt.h>

#include <algorithm>
#include <stdexcept>

#include "file_hash.h"

namespace orbent {

namespace {

// libgcrypt wants to be told once, before first use, that the program needs
// no secure memory: a digest of public data has nothing to hide.
void InitialiseGcrypt() {
  static const bool initialised = [] {
    if (gcry_check_version(GCRYPT_VERSION) == nullptr) {
      throw std::runtime_error("libgcrypt is older than " GCRYPT_VERSION);
    }
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
  }();
  (void)initialised;
}

}  // namespace

// libgcrypt's CRC-32 is the zip one and uses the processor's carry-less
// multiplication where it has it: a third of zlib's time on an 8 MiB ROM.
struct FileHash::State {
  gcry_md_hd_t handle = nullptr;
  bool with_sha1 = false;
  ~State() {
    if (handle != nullptr) gcry_md_close(handle);
  }
};

FileHash::FileHash(bool with_sha1) : state_(std::make_unique<State>()) {
  InitialiseGcrypt();
  state_->with_sha1 = with_sha1;
  if (gcry_md_open(&state_->handle, GCRY_MD_CRC32, 0) != 0 ||
      (with_sha1 && gcry_md_enable(state_->handle, GCRY_MD_SHA1) != 0)) {
    throw std::runtime_error("libgcrypt cannot compute a CRC-32 or SHA-1");
  }
}

FileHash::~FileHash() = default;

void FileHash::Update(std::span<const uint8_t> bytes) {
  gcry_md_write(state_->handle, bytes.data(), bytes.size());
  size_ += bytes.size();
}

FileFigures FileHash::Finish() {
  FileFigures figures;
  figures.size = size_;
  const unsigned char* crc = gcry_md_read(state_->handle, GCRY_MD_CRC32);
  // Written most significant byte first.
  figures.crc32 = uint32_t{crc[0]} << 24 | uint32_t{crc[1]} << 16 |
                  uint32_t{crc[2]} << 8 | uint32_t{crc[3]};
  if (state_->with_sha1) {
    const unsigned char* sha1 = gcry_md_read(state_->handle, GCRY_MD_SHA1);
    std::copy_n(sha1, figures.sha1.size(), figures.sha1.begin());
  }
  return figures;
}

}  // namespace orbent
