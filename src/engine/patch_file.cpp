/*
 * Reads a patch file whole, into a LargeBuffer or a vector. Both ways check the size limit on the
 * open file before they allocate, then fill a buffer of exactly that size.
 */
#include "patch_file.h"

#include <utility>

#include "orbent/cpf_patch.h"
#include "orbent/errors.h"
#include "orbent/read_patch_file.h"

namespace orbent {

platform::ReadOnlyFile OpenPatchFile(const std::string& path) {
  platform::ReadOnlyFile file = platform::ReadOnlyFile::Open(path);
  if (file.size() > kMaxPatchSize) {
    throw PatchFormatError(path, "파일이 " + std::to_string(file.size()) +
                                     "바이트로, 한도인 " + std::to_string(kMaxPatchSize) +
                                     "바이트보다 큽니다");
  }
  return file;
}

void ReadFileStart(const platform::ReadOnlyFile& file, std::span<uint8_t> out) {
  // A short count means the file ended early; bytes beyond out.size() go unnoticed.
  if (file.ReadAt(0, out) != out.size()) {
    throw IoError(FileAction::kRead, file.path(), FileFault::kReadBeyondEnd);
  }
}

PatchFile PatchFile::Read(const std::string& path) {
  platform::ReadOnlyFile file = OpenPatchFile(path);
  LargeBuffer buffer(static_cast<size_t>(file.size()));
  ReadFileStart(file, buffer.span());
  return PatchFile(std::move(buffer));
}

std::vector<uint8_t> ReadPatchFile(const std::string& path) {
  platform::ReadOnlyFile file = OpenPatchFile(path);
  // Unlike the LargeBuffer, the vector is zeroed before the read overwrites it.
  std::vector<uint8_t> bytes(static_cast<size_t>(file.size()));
  ReadFileStart(file, bytes);
  return bytes;
}

}  // namespace orbent
