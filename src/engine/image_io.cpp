/*
 * The in-memory ends of an image: a source that checks bounds before copying out of its span, and
 * a sink that grows its vector as needed and logs each write.
 */
#include "image_io.h"

#include <algorithm>
#include <stdexcept>

namespace orbent {

void MemoryImageSource::ReadExactly(uint64_t offset, std::span<uint8_t> out) {
  // The order matters: the subtraction cannot wrap once offset is known to be within the size,
  // whereas offset + out.size() could.
  if (offset > bytes_.size() || out.size() > bytes_.size() - offset) {
    throw std::out_of_range("read past the end of a memory image source");
  }
  std::copy_n(bytes_.begin() + static_cast<ptrdiff_t>(offset), out.size(), out.begin());
  bytes_read_ += out.size();
}

void MemoryImageSink::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
  uint64_t end = offset + bytes.size();
  if (end > bytes_.size()) bytes_.resize(static_cast<size_t>(end), 0);
  std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<ptrdiff_t>(offset));
  writes_.push_back({offset, bytes.size()});
}

}  // namespace orbent
