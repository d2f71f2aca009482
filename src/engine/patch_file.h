#pragma once

// A patch file the user named, read whole. Private to the engine.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "large_buffer.h"
#include "platform_files.h"

namespace orbent {

// Opens the patch file at `path`: only a regular file, and only when it is
// no larger than kMaxPatchSize. Throws IoError ("not a regular file", the
// system's reason) or PatchFormatError (too large); nothing is read.
platform::ReadOnlyFile OpenPatchFile(const std::string& path);

// Reads all of `file` into `out`, which is file.size() bytes long. Throws
// IoError (FileFault::kReadBeyondEnd) when the file has become shorter.
void ReadWholeFile(const platform::ReadOnlyFile& file, std::span<uint8_t> out);

// The bytes of a patch file, read into a LargeBuffer, which is not cleared
// first: the read fills every byte.
class PatchFile {
 public:
  // Throws as OpenPatchFile and ReadWholeFile, or std::bad_alloc.
  static PatchFile Read(const std::string& path);
  std::span<const uint8_t> bytes() const { return buffer_.span(); }

 private:
  explicit PatchFile(LargeBuffer buffer) : buffer_(std::move(buffer)) {}
  LargeBuffer buffer_;
};

}  // namespace orbent
