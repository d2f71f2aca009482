#pragma once

// A patch file the user named, read whole, and the read of a file's first
// bytes that the patch maker's inputs share. Private to the engine.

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

// Fills `out` with the first out.size() bytes of `file` (all of it when out
// is file.size() bytes long). Throws IoError (FileFault::kReadBeyondEnd) when
// the file has become shorter since it was opened.
void ReadFileStart(const platform::ReadOnlyFile& file, std::span<uint8_t> out);

// The bytes of a patch file, read into a LargeBuffer, which is not cleared
// first: the read fills every byte.
class PatchFile {
 public:
  // Throws as OpenPatchFile and ReadFileStart, or std::bad_alloc.
  static PatchFile Read(const std::string& path);
  std::span<const uint8_t> bytes() const { return buffer_.span(); }

 private:
  explicit PatchFile(LargeBuffer buffer) : buffer_(std::move(buffer)) {}
  LargeBuffer buffer_;
};

}  // namespace orbent
