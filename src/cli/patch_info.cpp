#include "patch_info.h"

#include <gcrypt.h>

#include <array>
#include <iomanip>
#include <sstream>
#include <stdexcept>

#include "orbent/cpf_patch.h"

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

std::string Sha256Hex(std::span<const uint8_t> bytes) {
  InitialiseGcrypt();
  std::array<uint8_t, 32> digest;
  gcry_md_hash_buffer(GCRY_MD_SHA256, digest.data(), bytes.data(), bytes.size());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (uint8_t byte : digest) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 0xF];
  }
  return hex;
}

std::string DescribePatch(std::span<const uint8_t> patch_bytes,
                          const std::string& patch_name) {
  CpfPatch patch = ParseCpf(patch_bytes, patch_name);
  std::ostringstream out;
  out << "patch: " << patch_name << '\n'
      << "size: " << patch_bytes.size() << " bytes\n"
      << "target size: " << patch.target_size << " bytes\n"
      << "records: " << patch.record_count << '\n'
      << "data bytes: " << patch.data_bytes << '\n'
      << "sha256: " << Sha256Hex(patch_bytes) << '\n';
  return out.str();
}

std::string DescribeFigures(const std::string& which, const FileFigures& figures) {
  return which + " size: " + std::to_string(figures.size) + " bytes\n" + which +
         " crc32: " + Crc32Text(figures.crc32) + "\n" + which +
         " sha1: " + Sha1Text(figures.sha1) + "\n";
}

std::string DescribeDumpRecord(const std::optional<DumpRecord>& record) {
  if (!record) return "original: not recorded (only the title is checked)\n";
  // Where a trimmed dump may end: the job fills it up again from there.
  std::ostringstream padding;
  padding << std::hex << std::uppercase << std::setfill('0') << "original padding: 0x"
          << std::setw(2) << unsigned{record->padding_byte} << " from 0x"
          << record->padding_start << '\n';
  return DescribeFigures("original", record->original) + padding.str() +
         DescribeFigures("result", record->result);
}

}  // namespace orbent::cli
