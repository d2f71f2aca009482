#include "patch_info.h"

#include <openssl/evp.h>

#include <sstream>
#include <stdexcept>

#include "cpf_patch.h"

namespace orbent::cli {

std::string Sha256Hex(std::span<const uint8_t> bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &digest_size, EVP_sha256(),
                 nullptr) != 1) {
    throw std::runtime_error("SHA-256 could not be computed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < digest_size; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0xF];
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
      << "sha256: " << Sha256Hex(patch_bytes);
  return out.str();
}

}  // namespace orbent::cli
