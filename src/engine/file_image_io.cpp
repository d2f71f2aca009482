/*
 * Makes a short read from the ROM file an error instead of handing back partial data.
 */
#include "file_image_io.h"

#include "orbent/errors.h"

namespace orbent {

void FileImageSource::ReadExactly(uint64_t offset, std::span<uint8_t> out) {
  if (file_.ReadAt(offset, out) != out.size()) {
    throw IoError(FileAction::kRead, file_.path(), FileFault::kReadBeyondEnd);
  }
}

}  // namespace orbent
